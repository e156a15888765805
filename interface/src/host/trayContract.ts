// Records of the events between the tray and the interface.

/** One preset as the tray menu sees it. */
export interface PresetItem {
  id: string;
  name: string;
}

/** Payload of "ui://presets": the whole list and the preset the mix still is, or null (no mark). */
export interface UiPresetsPayload {
  presets: PresetItem[];
  selectedId: string | null;
}

export const TRAY_SET_PLAYING = 'tray://set_playing';
export const TRAY_SET_VOLUME = 'tray://set_volume';
export const TRAY_LOAD_PRESET = 'tray://load_preset';
export const UI_PLAYING = 'ui://playing';
export const UI_VOLUME = 'ui://volume';
export const UI_PRESETS = 'ui://presets';
/** Payload: boolean, whether the mix holds no track (media controls show it as stopped). */
export const UI_MIX_EMPTY = 'ui://mix_empty';
/**
 * Payload: the id of the preset the mix still is (the one loaded last, while the mix holds
 * its sounds at its volumes), or null (the media controls title the mix by it).
 */
export const UI_MIX_PRESET = 'ui://mix_preset';
export const SOUNDS_DOWNLOAD_PROGRESS = 'sounds://download_progress';
/** Payload: boolean, true while the window is wholly hidden behind other windows. */
export const WINDOW_COVERED = 'window://covered';

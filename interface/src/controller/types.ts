import type { Track, VariationMode } from '../audio';
import type { CategoryGroup } from '../catalogue';
import type { Language } from '../i18n';

export type { Track };

/** One sound of a preset: no track id and no display name are kept. */
export interface PresetTrack {
  soundId: string;
  volume: number;
  /** Absent when steady. */
  variation?: VariationMode;
}

/** A saved mix. */
export interface Preset {
  id: string;
  name: string;
  tracks: PresetTrack[];
  createdAt: number;
  updatedAt: number;
}

/** A preset deleted a moment ago, with its place in the list, while it can be brought back. */
export interface DeletedPreset {
  preset: Preset;
  index: number;
}

/** A recording asked for before the sound pack is installed: the banner points the way. */
export interface LibraryHint {
  soundName: string;
  /** Counts the requests, so each one draws the eye anew. */
  count: number;
}

/** The last download progress the host reported. */
export interface DownloadProgress {
  downloadedBytes: number;
  totalBytes: number | null;
  bytesPerSec: number;
  done: boolean;
}

/** A picture of everything the views draw; treat it as read-only, a new one comes with every change. */
export interface MixerState {
  groups: CategoryGroup[];
  /** The language the interface speaks now, and the user's choice of it (null: the system's). */
  language: Language;
  languageChoice: Language | null;
  categoryLabels: Record<string, string>;
  selectedCategory: string;
  tracks: Track[];
  trackBySoundId: Map<string, Track>;
  playing: boolean;
  globalVolume: number;
  presets: Preset[];
  /** The preset loaded last (the tray marks the same one); null before any load. */
  selectedPresetId: string | null;
  /** Presets just deleted that can still be brought back, oldest deletion first. */
  deletedPresets: readonly DeletedPreset[];
  /** The tracks a clear just took away, while the mix is still empty and they can be brought back. */
  clearedTracks: readonly Track[] | null;
  sleepRemainingMs: number | null;
  sleepFading: boolean;
  /** The user switched the last sleep timer off (it did not end by itself). */
  sleepCancelled: boolean;
  soundsInstalled: boolean;
  downloading: boolean;
  downloadError: string;
  downloadProgress: DownloadProgress | null;
  libraryHint: LibraryHint | null;
  /** Why the last write of the state failed ('' once one succeeds): a sentence, then the system's own text. */
  saveError: string;
  /** Told once at start when the stored state could not be read ('' otherwise, or once dismissed). */
  loadNotice: string;
  /** The presets that the last write that succeeded was the first to hold. */
  newlyStoredPresets: readonly Preset[];
  isDesktopHost: boolean;
  /** The user's own sounds whose file has gone from the folder, by sound id. */
  mySoundsMissing: ReadonlySet<string>;
  /** One line per file the last import of the user's own sounds could not take. */
  mySoundsMessages: readonly string[];
  /** An import of the user's own sounds is under way. */
  mySoundsBusy: boolean;
  /** The stored mix and presets are in (or there were none to read). */
  stateRestored: boolean;
  /** The host reports the window wholly hidden behind others: moving pictures hold still. */
  windowCovered: boolean;
}

/** How a part of the controller reports a change of its fields. */
export interface ChangeNotices {
  /** Anything the views draw changed. */
  changed(): void;
  /** The tracks, the presets or the master volume changed: the stored state is due for a save. */
  stateChanged(): void;
}

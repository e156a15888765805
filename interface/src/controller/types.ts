import type { Track, VariationMode } from '../audio';
import type { CategoryGroup } from '../catalogue';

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
  categoryLabels: Record<string, string>;
  selectedCategory: string;
  tracks: Track[];
  trackBySoundId: Map<string, Track>;
  playing: boolean;
  globalVolume: number;
  presets: Preset[];
  sleepRemainingMs: number | null;
  sleepFading: boolean;
  soundsInstalled: boolean;
  downloading: boolean;
  downloadError: string;
  downloadProgress: DownloadProgress | null;
  isDesktopHost: boolean;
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

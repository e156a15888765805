// The records the views draw, as the controller and the catalogue define them.
export type { SoundDefinition } from '../catalogue';
export type { MixerState, Track, Preset, PresetTrack, DeletedPreset, DownloadProgress, LibraryHint } from '../controller';

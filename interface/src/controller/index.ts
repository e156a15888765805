export { MixerController, type MixerControllerOptions } from './MixerController';
export type { MixerEngine } from './EngineSync';
export type { PageEvents } from './pageEvents';
export type { MixerState, Preset, PresetTrack, DeletedPreset, DownloadProgress, LibraryHint, Track } from './types';
export { isMuted, MUTED_VOLUME } from './Mix';
export { UNDO_MS } from './UndoWindow';
export { formatBytes, formatSpeed } from './formatBytes';
export {
  formatSleepLabel,
  parseCustomMinutes,
  MAX_SLEEP_MINUTES,
  sleepMinutesHint,
} from './sleepTimerText';
export { defaultPresetName } from './presetName';
export { variationOf } from './variation';
export { catalogueName } from './catalogueName';
export { hasKnownSound } from './PresetList';
export { systemClock, type Clock } from './clock';
export type { HostApi, KeyValueStore } from './hostApi';
export type { StateDocument, MixEntry } from './stateDocument';

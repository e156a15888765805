export { MixerController, type MixerControllerOptions } from './MixerController';
export type { MixerEngine } from './EngineSync';
export type { PageEvents } from './pageEvents';
export type { MixerState, Preset, PresetTrack, DownloadProgress, Track } from './types';
export { formatBytes, formatSpeed } from './formatBytes';
export {
  formatSleepLabel,
  parseCustomMinutes,
  sanitizeMinutesInput,
  MAX_SLEEP_MINUTES,
  SLEEP_STOPPING_LABEL,
} from './sleepTimerText';
export { defaultPresetName } from './presetName';
export { variationOf } from './variation';
export { systemClock, type Clock } from './clock';
export type { HostApi, KeyValueStore } from './hostApi';
export type { StateDocument, MixEntry } from './stateDocument';

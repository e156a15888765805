export { SOUNDS } from './sounds';
export {
  MY_SOUNDS_CATEGORY,
  MY_SOUNDS_FOLDER,
  MY_SOUND_DEFAULT_VOLUME,
  findSound,
  isMySoundId,
  mySoundDefinition,
  mySoundId,
  setMySounds,
  type MySound,
} from './mySounds';
export { isRecording } from './recordings';
export { CATEGORY_ORDER, CATEGORY_LABELS, groupByCategory, type CategoryGroup } from './categories';
export type {
  SoundDefinition,
  SoundSource,
  FileSource,
  MixSource,
  OscillatorSource,
  NoiseSource,
  NoiseColor,
  FilterStage,
  SweptFilter,
  Tremolo,
} from './types';

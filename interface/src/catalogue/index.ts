export { SOUNDS } from './sounds';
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

export {
  AudioEngine,
  type Track,
  type TrackGraph,
  type AddTrackOptions,
  type AudioEngineOptions,
  type EngineContext,
  type VariationPositions,
  ENGINE_SAMPLE_RATE,
} from './AudioEngine';
export { StreamedLoop, STREAMED_ABOVE_SECONDS, SEGMENT_SECONDS } from './streamedLoop';
export { mp3Layout, type Mp3Layout } from './mp3Frames';
export { VARIATION_MODES, readVariationMode, LevelPlan, segmentGain, type VariationMode, type LevelSegment } from './variationPlan';
export { LevelAutomation, type AutomationSpacing } from './levelAutomation';
export { TrackVariation, type VariationPosition } from './trackVariation';
export { seededRandom, type RandomSource } from './randomSource';
export { createNoiseBuffer } from './noise';
export { connectLfo, applyTremolo, type Lfo, type TremoloStage } from './modulation';
export { clampVolume } from './clampVolume';
export { resolveSoundUrl, setSoundsDir } from './soundUrl';
export { loadAudioBuffer } from './bufferCache';
export { buildSourceGraph, type SourceGraph } from './sourceGraph';
export { newTrackId } from './trackId';
export { isDesktopHost } from '../host';
export { integratedLoudness, channelsOf } from './loudness';
export { hasSeamStep, crossfadeChannel, crossfadedLoop, SEAM_CROSSFADE_SECONDS } from './loopSeam';
export { measureSound, matchingGain, REFERENCE_LOUDNESS_LUFS, type MeasuredSound } from './loudnessMatch';

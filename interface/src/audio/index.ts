export { AudioEngine, type Track, type TrackGraph, type AddTrackOptions, type AudioEngineOptions, type EngineContext } from './AudioEngine';
export { createNoiseBuffer } from './noise';
export { connectLfo, applyTremolo, type Lfo, type TremoloStage } from './modulation';
export { clampVolume } from './clampVolume';
export { resolveSoundUrl, setSoundsDir } from './soundUrl';
export { loadAudioBuffer } from './bufferCache';
export { buildSourceGraph, type SourceGraph } from './sourceGraph';
export { newTrackId } from './trackId';
export { isDesktopHost } from '../host';

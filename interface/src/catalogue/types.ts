/** A biquad filter stage of a noise source. */
export interface FilterStage {
  type: BiquadFilterType;
  frequencyHz: number;
  q?: number;
}

/** A filter whose frequency a slow sine swings by ±`depthHz` around `baseHz`. */
export interface SweptFilter {
  type: BiquadFilterType;
  baseHz: number;
  q?: number;
  rateHz: number;
  depthHz: number;
}

/** Loudness swinging between 1 − depth and 1 at `rateHz`. */
export interface Tremolo {
  rateHz: number;
  depth: number;
}

export interface FileSource {
  kind: 'file';
  /** Catalogue path such as "/sounds/nature/river.mp3", relative to the sound library. */
  path: string;
  /** A factor applied before the track's volume (the user's own sounds: their loudness match). */
  gain?: number;
  /** The loop's end does not meet its start: it is played with a short crossfade there. */
  crossfadeSeam?: boolean;
}

export interface MixSource {
  kind: 'mix';
  parts: { source: SoundSource; gain: number }[];
}

export interface OscillatorSource {
  kind: 'oscillator';
  waveform: OscillatorType;
  frequencyHz: number;
  detuneCents?: number;
  tremolo?: Tremolo;
}

export type NoiseColor = 'white' | 'pink' | 'brown';

export interface NoiseSource {
  kind: 'noise';
  color: NoiseColor;
  filters?: FilterStage[];
  lfoFilter?: SweptFilter;
  tremolo?: Tremolo;
}

/** How the audio engine produces a sound, tagged by `kind`. */
export type SoundSource = FileSource | MixSource | OscillatorSource | NoiseSource;

/** One entry of the fixed catalogue. */
export interface SoundDefinition {
  id: string;
  name: string;
  category: string;
  source: SoundSource;
  defaultVolume: number;
}

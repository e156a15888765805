import { clampVolume } from './clampVolume';

export interface Lfo {
  /** The slow oscillator; a source the caller must start. */
  lfo: OscillatorNode;
  /** Scales the oscillator to the swing wanted on the target parameter. */
  depthGain: GainNode;
}

/**
 * Swings `target` by ±`depth` around its own value with a sine at `rateHz`
 * (never slower than 0.001 Hz).
 */
export function connectLfo(context: BaseAudioContext, rateHz: number, depth: number, target: AudioParam): Lfo {
  const lfo = context.createOscillator();
  lfo.type = 'sine';
  lfo.frequency.value = Math.max(0.001, rateHz);
  const depthGain = context.createGain();
  depthGain.gain.value = depth;
  lfo.connect(depthGain);
  depthGain.connect(target);
  return { lfo, depthGain };
}

export interface TremoloStage {
  output: GainNode;
  sources: AudioScheduledSourceNode[];
  nodes: AudioNode[];
}

/**
 * Loudness moving as a sine between 1 − depth and 1: the gain sits at 1 − d/2 and an
 * LFO of depth d/2 swings it. Depth 0 leaves the signal untouched.
 */
export function applyTremolo(context: BaseAudioContext, input: AudioNode, rateHz: number, depth: number): TremoloStage {
  const d = clampVolume(depth);
  const gain = context.createGain();
  gain.gain.value = 1 - d / 2;
  input.connect(gain);
  const { lfo, depthGain } = connectLfo(context, rateHz, d / 2, gain.gain);
  return { output: gain, sources: [lfo], nodes: [gain, depthGain] };
}

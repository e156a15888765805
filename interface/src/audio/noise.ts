import type { NoiseColor } from '../catalogue';

/**
 * A mono buffer of noise, looped by the caller. White is plain uniform noise, brown a
 * leaky integrator of it, and anything else pink through the refined Kellet filter.
 */
export function createNoiseBuffer(
  context: BaseAudioContext,
  color: NoiseColor | string,
  seconds = 2,
): AudioBuffer {
  const frames = Math.max(1, Math.floor(context.sampleRate * seconds));
  const buffer = context.createBuffer(1, frames, context.sampleRate);
  const data = buffer.getChannelData(0);
  if (color === 'white') {
    for (let i = 0; i < frames; i++) data[i] = Math.random() * 2 - 1;
  } else if (color === 'brown') {
    let state = 0;
    for (let i = 0; i < frames; i++) {
      const white = Math.random() * 2 - 1;
      state = (state + 0.02 * white) / 1.02;
      data[i] = 3.5 * state;
    }
  } else {
    let b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (let i = 0; i < frames; i++) {
      const white = Math.random() * 2 - 1;
      b0 = 0.99886 * b0 + white * 0.0555179;
      b1 = 0.99332 * b1 + white * 0.0750759;
      b2 = 0.969 * b2 + white * 0.153852;
      b3 = 0.8665 * b3 + white * 0.3104856;
      b4 = 0.55 * b4 + white * 0.5329522;
      b5 = -0.7616 * b5 - white * 0.016898;
      // b6 still holds the previous frame's term: it is a one-frame delay.
      const sum = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362;
      b6 = white * 0.115926;
      data[i] = sum * 0.11;
    }
  }
  return buffer;
}

// Integrated loudness as ITU-R BS.1770 defines it: each channel K-weighted (a high shelf
// of about +4 dB above 1.5 kHz, then a high-pass near 38 Hz), mean squares over blocks of
// 400 ms every 100 ms, an absolute gate at −70 LKFS and a relative gate 10 LU below the
// loudness of the blocks that pass it.
//
// Written here rather than taken from npm: the maintained candidates there are a
// WebAssembly build (a separate binary the document would have to serve and instantiate
// in the web view) or bindings for Node, not for a page.

/** One biquad section, normalised so that a0 = 1. */
interface Biquad {
  b0: number;
  b1: number;
  b2: number;
  a1: number;
  a2: number;
}

// The K-weighting stages as analogue prototypes; the standard's coefficients for 48 kHz
// are these taken through the bilinear transform, which gives any other rate its own.
const SHELF = { frequencyHz: 1681.974450955533, gainDb: 3.999843853973347, q: 0.7071752369554196 };
const HIGH_PASS = { frequencyHz: 38.13547087602444, q: 0.5003270373238773 };

const ABSOLUTE_GATE_LKFS = -70;
const RELATIVE_GATE_LU = -10;

function highShelf(sampleRate: number): Biquad {
  const k = Math.tan((Math.PI * SHELF.frequencyHz) / sampleRate);
  const vh = Math.pow(10, SHELF.gainDb / 20);
  const vb = Math.pow(vh, 0.4996667741545416);
  const a0 = 1 + k / SHELF.q + k * k;
  return {
    b0: (vh + (vb * k) / SHELF.q + k * k) / a0,
    b1: (2 * (k * k - vh)) / a0,
    b2: (vh - (vb * k) / SHELF.q + k * k) / a0,
    a1: (2 * (k * k - 1)) / a0,
    a2: (1 - k / SHELF.q + k * k) / a0,
  };
}

function highPass(sampleRate: number): Biquad {
  const k = Math.tan((Math.PI * HIGH_PASS.frequencyHz) / sampleRate);
  const a0 = 1 + k / HIGH_PASS.q + k * k;
  return {
    b0: 1,
    b1: -2,
    b2: 1,
    a1: (2 * (k * k - 1)) / a0,
    a2: (1 - k / HIGH_PASS.q + k * k) / a0,
  };
}

/** The channel K-weighted and squared, sample by sample. */
function weightedSquares(samples: Float32Array, sampleRate: number): Float64Array {
  const stages = [highShelf(sampleRate), highPass(sampleRate)];
  const out = new Float64Array(samples.length);
  for (let i = 0; i < samples.length; i++) out[i] = samples[i];
  for (const { b0, b1, b2, a1, a2 } of stages) {
    let x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (let i = 0; i < out.length; i++) {
      const x = out[i];
      const y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      out[i] = y;
    }
  }
  for (let i = 0; i < out.length; i++) out[i] *= out[i];
  return out;
}

// Channel weights of the standard: 1 for left, right and centre, 1.41 for the surrounds
// of a 5.1 layout (channel 3 there is the low-frequency channel, which does not count).
function channelWeight(index: number, count: number): number {
  if (count !== 6) return 1;
  if (index === 3) return 0;
  return index >= 4 ? 1.41 : 1;
}

function loudnessOf(power: number): number {
  return -0.691 + 10 * Math.log10(power);
}

/**
 * The integrated loudness of a sound in LKFS (= LUFS), or −Infinity for one that has no
 * block above the absolute gate (silence). A sound shorter than one block is measured
 * as one block.
 */
export function integratedLoudness(channels: readonly Float32Array[], sampleRate: number): number {
  const length = channels[0]?.length ?? 0;
  if (length === 0) return -Infinity;
  const blockSize = Math.min(length, Math.round(0.4 * sampleRate));
  const step = Math.max(1, Math.round(0.1 * sampleRate));

  // Running sums per channel make every block's mean square one subtraction.
  const blockPowers: number[] = [];
  const sums = channels.map((channel) => {
    const squares = weightedSquares(channel, sampleRate);
    const running = new Float64Array(length + 1);
    for (let i = 0; i < length; i++) running[i + 1] = running[i] + squares[i];
    return running;
  });
  for (let start = 0; start + blockSize <= length; start += step) {
    let power = 0;
    sums.forEach((running, index) => {
      power += (channelWeight(index, channels.length) * (running[start + blockSize] - running[start])) / blockSize;
    });
    blockPowers.push(power);
  }

  const gated = (threshold: number) => blockPowers.filter((power) => loudnessOf(power) > threshold);
  const aboveAbsolute = gated(ABSOLUTE_GATE_LKFS);
  if (aboveAbsolute.length === 0) return -Infinity;
  const relativeGate = loudnessOf(mean(aboveAbsolute)) + RELATIVE_GATE_LU;
  const passing = aboveAbsolute.filter((power) => loudnessOf(power) > relativeGate);
  return loudnessOf(mean(passing));
}

function mean(values: readonly number[]): number {
  let total = 0;
  for (const value of values) total += value;
  return total / values.length;
}

/** The channels of a decoded buffer, for measuring. */
export function channelsOf(buffer: AudioBuffer): Float32Array[] {
  const channels: Float32Array[] = [];
  for (let index = 0; index < buffer.numberOfChannels; index++) channels.push(buffer.getChannelData(index));
  return channels;
}

// Measurements of rendered audio, done in Node on the samples the page returns.

export function rms(samples: number[], from = 0, to = samples.length): number {
  let sum = 0;
  for (let i = from; i < to; i++) sum += samples[i] * samples[i];
  return Math.sqrt(sum / Math.max(1, to - from));
}

export function peak(samples: number[], from = 0, to = samples.length): number {
  let max = 0;
  for (let i = from; i < to; i++) max = Math.max(max, Math.abs(samples[i]));
  return max;
}

/** Frequency of a periodic signal from its rising zero crossings, interpolated between samples. */
export function zeroCrossingFrequency(samples: number[], sampleRate: number, from = 0, to = samples.length): number {
  const crossings: number[] = [];
  for (let i = from + 1; i < to; i++) {
    const a = samples[i - 1];
    const b = samples[i];
    if (a < 0 && b >= 0) crossings.push(i - 1 + a / (a - b));
  }
  if (crossings.length < 2) return 0;
  return ((crossings.length - 1) * sampleRate) / (crossings[crossings.length - 1] - crossings[0]);
}

/**
 * Slope of a power spectrum in dB per octave between two frequencies: the mean power
 * density of each octave band, fitted by least squares against the band's octave number.
 */
export function octaveSlope(power: number[], sampleRate: number, fromHz: number, toHz: number): number {
  const binHz = sampleRate / (2 * power.length);
  const points: [number, number][] = [];
  for (let low = fromHz; low * 2 <= toHz; low *= 2) {
    let sum = 0;
    let count = 0;
    for (let bin = Math.ceil(low / binHz); bin * binHz < low * 2; bin++) {
      sum += power[bin];
      count++;
    }
    points.push([Math.log2(low), 10 * Math.log10(sum / count)]);
  }
  const meanX = points.reduce((s, [x]) => s + x, 0) / points.length;
  const meanY = points.reduce((s, [, y]) => s + y, 0) / points.length;
  let num = 0;
  let den = 0;
  for (const [x, y] of points) {
    num += (x - meanX) * (y - meanY);
    den += (x - meanX) ** 2;
  }
  return num / den;
}

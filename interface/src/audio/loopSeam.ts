// A sound that was never cut to loop: where its end does not meet its start, the jump
// between them clicks on every turn. Such a loop gets a short crossfade: the last moments
// fade out over the first ones, so the loop's end flows into what follows its start.

/** How long the crossfade at a stepped seam lasts, at most a quarter of the sound. */
export const SEAM_CROSSFADE_SECONDS = 0.05;

/** The stretch at either end whose sample-to-sample moves the seam's step is held against. */
const NEIGHBOURHOOD_SECONDS = 0.05;

function largestStep(samples: Float32Array, from: number, to: number): number {
  let largest = 0;
  for (let i = Math.max(1, from); i < Math.min(samples.length, to); i++) {
    largest = Math.max(largest, Math.abs(samples[i] - samples[i - 1]));
  }
  return largest;
}

/**
 * Whether the step from the last sample to the first is larger, in some channel, than
 * any move the sound makes near its ends: a jump the sound never makes by itself.
 */
export function hasSeamStep(channels: readonly Float32Array[], sampleRate: number): boolean {
  const span = Math.max(2, Math.round(NEIGHBOURHOOD_SECONDS * sampleRate));
  return channels.some((samples) => {
    const length = samples.length;
    if (length < 2) return false;
    const seam = Math.abs(samples[0] - samples[length - 1]);
    const nearby = Math.max(largestStep(samples, 1, span), largestStep(samples, length - span, length));
    return seam > nearby;
  });
}

/** The length in samples of the crossfade for a sound of `length` samples. */
export function crossfadeLength(length: number, sampleRate: number): number {
  return Math.min(Math.round(SEAM_CROSSFADE_SECONDS * sampleRate), Math.floor(length / 4));
}

/**
 * The channel as a seamless loop, `fade` samples shorter: its first `fade` samples blend
 * (equal power, as the two ends are unrelated sound) from the end that would have
 * followed into the start, so the last sample leads straight into the first.
 */
export function crossfadeChannel(samples: Float32Array, fade: number): Float32Array {
  const length = samples.length - fade;
  const out = samples.slice(0, length);
  for (let i = 0; i < fade; i++) {
    const t = (i + 0.5) / fade;
    out[i] = samples[i] * Math.sin((Math.PI / 2) * t) + samples[length + i] * Math.cos((Math.PI / 2) * t);
  }
  return out;
}

/** A new buffer holding `buffer` as a seamless loop; the original is left as it is. */
export function crossfadedLoop(context: BaseAudioContext, buffer: AudioBuffer): AudioBuffer {
  const fade = crossfadeLength(buffer.length, buffer.sampleRate);
  const looped = context.createBuffer(buffer.numberOfChannels, buffer.length - fade, buffer.sampleRate);
  for (let channel = 0; channel < buffer.numberOfChannels; channel++) {
    looped.copyToChannel(crossfadeChannel(buffer.getChannelData(channel), fade) as Float32Array<ArrayBuffer>, channel);
  }
  return looped;
}

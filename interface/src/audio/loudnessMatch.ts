import { channelsOf, integratedLoudness } from './loudness';
import { hasSeamStep } from './loopSeam';

/**
 * The integrated loudness the user's own sounds are brought to before their slider.
 * The catalogue's recordings are not part of the program (they come with the sound pack),
 * so their level is taken as the programme level of EBU R 128, −23 LUFS, at which
 * broadcast and library recordings are delivered; at the default slider (the middle of
 * the recordings' defaults) a matched sound then sits among them.
 */
export const REFERENCE_LOUDNESS_LUFS = -23;

/** The gain never lifts or lowers a sound by more than this (a near-silent file stays quiet). */
const GAIN_LIMIT_DB = 24;

/** The sample rate sounds are decoded at for measuring. */
const MEASURING_RATE = 48000;

/** What is stored about a sound once it has been measured. */
export interface MeasuredSound {
  gain: number;
  crossfadeSeam: boolean;
}

/** The factor that brings a sound of this loudness to the reference. */
export function matchingGain(loudnessLufs: number): number {
  if (!Number.isFinite(loudnessLufs)) return 1;
  const db = Math.max(-GAIN_LIMIT_DB, Math.min(GAIN_LIMIT_DB, REFERENCE_LOUDNESS_LUFS - loudnessLufs));
  return Math.pow(10, db / 20);
}

/** Decodes the file's bytes once and measures them; rejects when they do not decode. */
export async function measureSound(bytes: ArrayBuffer): Promise<MeasuredSound> {
  const context = new OfflineAudioContext(1, 1, MEASURING_RATE);
  const buffer = await context.decodeAudioData(bytes);
  if (buffer.length === 0) throw new Error('Empty sound');
  const channels = channelsOf(buffer);
  // A one-channel sound plays from both speakers: it is measured as it is heard, twice.
  const heard = channels.length === 1 ? [channels[0], channels[0]] : channels;
  return {
    gain: matchingGain(integratedLoudness(heard, buffer.sampleRate)),
    crossfadeSeam: hasSeamStep(channels, buffer.sampleRate),
  };
}

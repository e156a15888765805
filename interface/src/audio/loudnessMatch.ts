import { channelsOf, integratedLoudness } from './loudness';
import { hasSeamStep } from './loopSeam';

/**
 * The integrated loudness the user's own sounds are brought to before their slider: the
 * programme level of EBU R 128, −23 LUFS, at which the library's recordings at the middle
 * of the catalogue's default volumes are made (the others as much louder or quieter as
 * their defaults ask). At the default slider (that middle volume) a matched sound then
 * sits among them.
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

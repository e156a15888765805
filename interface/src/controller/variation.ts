import type { VariationMode } from '../audio';

/** A track or preset track; its variation is absent when steady. */
interface Varied {
  variation?: VariationMode;
}

export function variationOf(track: Varied): VariationMode {
  return track.variation ?? 'steady';
}

/**
 * The record with its variation set: a steady one carries no member at all, so what is
 * stored of steady tracks stays exactly as before modes existed.
 */
export function withVariation<T extends object>(track: T, mode: VariationMode): T & Varied {
  const copy: T & Varied = { ...track };
  delete copy.variation;
  return mode === 'steady' ? copy : { ...copy, variation: mode };
}

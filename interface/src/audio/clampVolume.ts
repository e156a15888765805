/** The one volume clamp: not-a-number and negatives give 0, anything above 1 gives 1. */
export function clampVolume(value: number): number {
  if (typeof value !== 'number' || Number.isNaN(value) || value < 0) return 0;
  if (value > 1) return 1;
  return value;
}

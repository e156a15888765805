/**
 * A random UUID for presets and the tracks of a loaded preset; where no cryptographic
 * generator exists, the time in milliseconds and a random fraction, both in decimal.
 */
export function randomId(now: number = Date.now()): string {
  const generator = globalThis.crypto;
  if (generator && typeof generator.randomUUID === 'function') return generator.randomUUID();
  return `${now}-${Math.random()}`;
}

/** A fresh track id: a random UUID, or time-and-random where no cryptographic generator exists. */
export function newTrackId(): string {
  const generator = globalThis.crypto;
  if (generator && typeof generator.randomUUID === 'function') return generator.randomUUID();
  const fraction = Math.random().toString(16).split('.')[1] ?? '';
  return `${Date.now().toString(16)}-${fraction}`;
}

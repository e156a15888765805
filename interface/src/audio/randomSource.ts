import { uniformFloat64 } from 'pure-rand/distribution/uniformFloat64';
import { xoroshiro128plus } from 'pure-rand/generator/xoroshiro128plus';

/** Numbers uniformly in [0, 1), one per call. */
export type RandomSource = () => number;

/** A source that gives the same numbers for the same seed (a 32-bit integer). */
export function seededRandom(seed: number): RandomSource {
  const generator = xoroshiro128plus(seed | 0);
  return () => uniformFloat64(generator);
}

/** A seed nobody can foresee, for a variation heard by the user. */
export function freshSeed(): number {
  return Math.floor(Math.random() * 2 ** 32) | 0;
}

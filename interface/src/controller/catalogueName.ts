import { findSound } from '../catalogue';

/** The name of a sound of the catalogue or of the user's own; undefined for an id neither has. */
export function catalogueName(soundId: string): string | undefined {
  return findSound(soundId)?.name;
}

import { SOUNDS } from '../catalogue';

const nameBySoundId = new Map(SOUNDS.map((sound) => [sound.id, sound.name]));

/** The catalogue's name of a sound; undefined for an id the catalogue lacks. */
export function catalogueName(soundId: string): string | undefined {
  return nameBySoundId.get(soundId);
}

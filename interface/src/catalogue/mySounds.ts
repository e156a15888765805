import { SOUNDS } from './sounds';
import type { SoundDefinition } from './types';

/** The category of the user's own sounds, after the catalogue's nine. */
export const MY_SOUNDS_CATEGORY = 'Mine';

/** The folder of the data directory the host copies them into. */
export const MY_SOUNDS_FOLDER = 'my-sounds';

/** One of the user's own sounds as the list keeps it. */
export interface MySound {
  /** The file's name in the folder, made by the host; the sound's identity. */
  file: string;
  /** What the user calls it. */
  name: string;
  /** The factor that brings it to the catalogue's level (see loudnessMatch). */
  gain: number;
  /** Its end does not meet its start: it loops through a crossfade. */
  crossfadeSeam: boolean;
}

/**
 * The slider's starting place for the user's own sounds: the middle of the catalogue's
 * recordings' own default volumes, so that a sound matched to their level starts where
 * they start.
 */
export const MY_SOUND_DEFAULT_VOLUME: number = (() => {
  const volumes = SOUNDS.filter((sound) => sound.source.kind === 'file')
    .map((sound) => sound.defaultVolume)
    .sort((a, b) => a - b);
  return volumes[Math.floor(volumes.length / 2)];
})();

const ID_PREFIX = 'my_';

export function mySoundId(file: string): string {
  const dot = file.lastIndexOf('.');
  return ID_PREFIX + (dot > 0 ? file.slice(0, dot) : file);
}

export function isMySoundId(soundId: string): boolean {
  return soundId.startsWith(ID_PREFIX);
}

export function mySoundDefinition(sound: MySound): SoundDefinition {
  return {
    id: mySoundId(sound.file),
    name: sound.name,
    category: MY_SOUNDS_CATEGORY,
    source: { kind: 'file', path: `/${MY_SOUNDS_FOLDER}/${sound.file}`, gain: sound.gain, crossfadeSeam: sound.crossfadeSeam },
    defaultVolume: MY_SOUND_DEFAULT_VOLUME,
  };
}

const catalogueById = new Map(SOUNDS.map((sound) => [sound.id, sound]));
let mySoundsById = new Map<string, SoundDefinition>();

/**
 * The user's own sounds from now on, beside the catalogue's. Those whose file is
 * `missing` are not found: a mix, a preset or the engine leaves them out as it leaves
 * out sounds it does not know, rather than keep a silent track.
 */
export function setMySounds(sounds: readonly MySound[], missing: ReadonlySet<string> = new Set()): void {
  mySoundsById = new Map(
    sounds.filter((sound) => !missing.has(sound.file)).map((sound) => [mySoundId(sound.file), mySoundDefinition(sound)]),
  );
}

/** A sound of the catalogue or of the user's own, by id. */
export function findSound(soundId: string): SoundDefinition | undefined {
  return catalogueById.get(soundId) ?? mySoundsById.get(soundId);
}

import { measureSound, resolveSoundUrl, type MeasuredSound } from '../audio';
import { texts } from '../i18n';
import { MY_SOUNDS_FOLDER, mySoundId, setMySounds, type MySound } from '../catalogue';
import type { HostApi, KeyValueStore } from './hostApi';

/** The store key of the user's list, beside the state document (which stays as it was). */
export const MY_SOUNDS_KEY = 'mySounds';

export const ADD_MY_SOUNDS_COMMAND = 'add_my_sounds';
export const IMPORT_DROPPED_SOUNDS_COMMAND = 'import_dropped_sounds';
export const REMOVE_MY_SOUND_COMMAND = 'remove_my_sound';

/** The host's answer to an import. */
interface ImportOutcome {
  added: { file: string; name: string }[];
  errors: string[];
}

export interface MySoundsHooks {
  changed(): void;
  /** Takes the sound out of the mix (it is being removed). */
  removeFromMix(soundId: string): void;
  /** Its file is deleted: the presets forget it too. */
  removed?(soundId: string): void;
  /** Decodes and measures a file's bytes; rejects when they do not decode. */
  measure?(bytes: ArrayBuffer): Promise<MeasuredSound>;
}

function readMySound(value: unknown): MySound | null {
  if (typeof value !== 'object' || value === null) return null;
  const { file, name, gain, crossfadeSeam } = value as Record<string, unknown>;
  if (typeof file !== 'string' || typeof name !== 'string') return null;
  if (typeof gain !== 'number' || !Number.isFinite(gain) || gain <= 0) return null;
  return { file, name, gain, crossfadeSeam: crossfadeSeam === true };
}

function readOutcome(value: unknown): ImportOutcome {
  const record = (typeof value === 'object' && value !== null ? value : {}) as Record<string, unknown>;
  const added = Array.isArray(record.added)
    ? record.added.filter(
        (item): item is { file: string; name: string } =>
          typeof item?.file === 'string' && typeof item?.name === 'string',
      )
    : [];
  const errors = Array.isArray(record.errors) ? record.errors.filter((item): item is string => typeof item === 'string') : [];
  return { added, errors };
}

async function fetchMySound(file: string, init?: RequestInit): Promise<Response> {
  return fetch(await resolveSoundUrl(`/${MY_SOUNDS_FOLDER}/${file}`), init);
}

/**
 * The user's own sounds: the list kept in the host's store, the files the host copies in
 * (each decoded and measured once here), renaming and removal, and which files have gone
 * missing behind the program's back.
 */
export class MySounds {
  sounds: MySound[] = [];
  /** Files of the list that the folder no longer holds. */
  missing = new Set<string>();
  /** One line per file the last import could not take. */
  messages: string[] = [];
  busy = false;
  constructor(
    private readonly host: HostApi,
    /** The host's store file, shared with the state document. */
    private readonly openStore: () => Promise<KeyValueStore>,
    private readonly hooks: MySoundsHooks,
  ) {}

  /** Reads the list and finds which files are missing; before the mix is restored. */
  async load(): Promise<void> {
    if (!this.host.isDesktopHost()) return;
    try {
      const { value } = await (await this.openStore()).get(MY_SOUNDS_KEY);
      this.sounds = Array.isArray(value) ? value.map(readMySound).filter((sound): sound is MySound => sound !== null) : [];
    } catch {
      this.sounds = [];
    }
    const present = await Promise.all(this.sounds.map((sound) => this.isPresent(sound.file)));
    this.missing = new Set(this.sounds.filter((_, index) => !present[index]).map((sound) => sound.file));
    this.publish();
  }

  private async isPresent(file: string): Promise<boolean> {
    try {
      const response = await fetchMySound(file, { headers: { Range: 'bytes=0-0' } });
      return response.ok;
    } catch {
      return false;
    }
  }

  /** Opens the desktop's file dialog and takes in what the user chooses. */
  add(): Promise<void> {
    return this.importWith(ADD_MY_SOUNDS_COMMAND);
  }

  /** Takes in the files just dropped on the window. */
  importDropped(files?: ArrayLike<File>): Promise<void> {
    return this.importWith(IMPORT_DROPPED_SOUNDS_COMMAND, files);
  }

  /** `files`: a drop's, for a host that reads them from the page's message (one that reads the drop itself ignores them). */
  private async importWith(command: string, files?: ArrayLike<File>): Promise<void> {
    if (!this.host.isDesktopHost() || this.busy) return;
    this.busy = true;
    this.messages = [];
    this.hooks.changed();
    try {
      const outcome = readOutcome(await this.host.invoke(command, {}, files));
      const messages = [...outcome.errors];
      for (const { file, name } of outcome.added) {
        const known = this.sounds.find((sound) => sound.file === file);
        if (known && !this.missing.has(file)) {
          messages.push(texts().alreadyMine(known.name));
          continue;
        }
        const measured = await this.measure(file);
        if (!measured) {
          messages.push(texts().cannotDecode(name));
          if (!known) this.host.invoke(REMOVE_MY_SOUND_COMMAND, { file }).catch(() => {});
          continue;
        }
        this.missing.delete(file);
        if (!known) this.sounds = [...this.sounds, { file, name: this.freeName(name, file), ...measured }];
      }
      this.messages = messages;
      await this.save();
    } catch (error) {
      this.messages = [error instanceof Error ? error.message : String(error)];
    } finally {
      this.busy = false;
      this.publish();
    }
  }

  /**
   * The name a new sound is listed by: its file's, unless another sound has it; then with
   * its extension ("tone" beside "tone.flac"), then numbered, so no two look the same.
   */
  private freeName(name: string, file: string): string {
    const taken = new Set(this.sounds.map((sound) => sound.name));
    if (!taken.has(name)) return name;
    const dot = file.lastIndexOf('.');
    const withExtension = dot > 0 ? name + file.slice(dot) : name;
    if (!taken.has(withExtension)) return withExtension;
    let count = 2;
    while (taken.has(`${withExtension} ${count}`)) count++;
    return `${withExtension} ${count}`;
  }

  private async measure(file: string): Promise<MeasuredSound | null> {
    try {
      const response = await fetchMySound(file);
      if (!response.ok) return null;
      return await (this.hooks.measure ?? measureSound)(await response.arrayBuffer());
    } catch {
      return null;
    }
  }

  rename(file: string, name: string): void {
    const trimmed = name.trim();
    if (!trimmed) return;
    this.sounds = this.sounds.map((sound) => (sound.file === file ? { ...sound, name: trimmed } : sound));
    this.publish();
    void this.save();
  }

  /** Takes the sound out of the mix, deletes its file and forgets it. */
  async remove(file: string): Promise<void> {
    this.hooks.removeFromMix(mySoundId(file));
    try {
      await this.host.invoke(REMOVE_MY_SOUND_COMMAND, { file });
    } catch (error) {
      this.messages = [error instanceof Error ? error.message : String(error)];
      this.publish();
      return;
    }
    this.sounds = this.sounds.filter((sound) => sound.file !== file);
    this.missing.delete(file);
    this.hooks.removed?.(mySoundId(file));
    this.publish();
    await this.save();
  }

  private async save(): Promise<void> {
    try {
      const store = await this.openStore();
      await store.set(MY_SOUNDS_KEY, this.sounds);
      await store.save();
    } catch {
      // The list stays in memory; the next change saves it again.
    }
  }

  private publish(): void {
    setMySounds(this.sounds, this.missing);
    this.hooks.changed();
  }
}

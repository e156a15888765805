import type { HostApi, KeyValueStore } from './hostApi';
import { defaultStateDocument, readStateDocument, type StateDocument } from './stateDocument';

export const STORE_FILE = 'sonvale.v1.json';
export const STORE_KEY = 'state';
/** Where a stored value that could not be read is kept before it is overwritten. */
export const STORE_UNREADABLE_KEY = 'state.unreadable';
export const LOCAL_STORAGE_KEY = 'sonvale.v1.state';
export const LOCAL_STORAGE_UNREADABLE_KEY = 'sonvale.v1.state.unreadable';

/** Web Storage as far as the state needs it. */
export type TextStorage = Pick<Storage, 'getItem' | 'setItem'>;

export function pageLocalStorage(): TextStorage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    // Storage can be denied to the page altogether.
    return null;
  }
}

/**
 * Reads and writes the state document: inside the host in the host's store file, in a
 * plain browser in Web Storage. A stored value that cannot be read (a newer version, a
 * damaged text) is copied aside before the first save replaces it, so a downgrade or
 * damage never silently destroys the user's presets.
 */
export class StateStorage {
  private store: Promise<KeyValueStore> | null = null;
  private unreadable: { value: unknown } | null = null;
  /** Where the host kept a store file it could not read, once the state was loaded; else null. */
  keptAside: string | null = null;

  constructor(
    private readonly host: HostApi,
    private readonly local: TextStorage | null,
  ) {}

  /** The host's store file, which other documents of the page share. */
  openStore(): Promise<KeyValueStore> {
    // Opened once, on first use, and kept for the page's life.
    this.store ??= this.host.HostStore.load(STORE_FILE);
    return this.store;
  }

  /** The stored document or the default one. Inside the host a store that cannot be read rejects. */
  async loadState(): Promise<StateDocument> {
    if (this.host.isDesktopHost()) {
      const store = await this.openStore();
      this.keptAside = store.keptAside;
      const { exists, value } = await store.get(STORE_KEY);
      if (!exists) return defaultStateDocument();
      return this.accept(value, value);
    }

    let text: string | null;
    try {
      text = this.local?.getItem(LOCAL_STORAGE_KEY) ?? null;
    } catch {
      return defaultStateDocument();
    }
    if (!text) return defaultStateDocument();
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      this.unreadable = { value: text };
      return defaultStateDocument();
    }
    return this.accept(parsed, text);
  }

  private accept(value: unknown, original: unknown): StateDocument {
    const document = readStateDocument(value);
    if (document) return document;
    this.unreadable = { value: original };
    return defaultStateDocument();
  }

  /**
   * Writes the document now. Inside the host a write that fails rejects with the host's
   * text (the place, the reason, the system's own words); in a plain browser failures are
   * not reported. Either way the next save tries again.
   */
  async saveState(document: StateDocument): Promise<void> {
    if (this.host.isDesktopHost()) {
      const store = await this.openStore();
      if (this.unreadable) {
        await store.set(STORE_UNREADABLE_KEY, this.unreadable.value);
        this.unreadable = null;
      }
      await store.set(STORE_KEY, document);
      await store.save();
      return;
    }
    try {
      if (this.local) {
        if (this.unreadable) {
          this.local.setItem(LOCAL_STORAGE_UNREADABLE_KEY, String(this.unreadable.value));
          this.unreadable = null;
        }
        this.local.setItem(LOCAL_STORAGE_KEY, JSON.stringify(document));
      }
    } catch {
      // A full quota; the state stays in memory.
    }
  }
}

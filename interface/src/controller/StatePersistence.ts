import { texts } from '../i18n';
import type { Clock } from './clock';
import type { StateDocument } from './stateDocument';
import type { StateStorage } from './stateStorage';
import type { Preset } from './types';

const SAVE_DELAY_MS = 250;

/**
 * Reads the stored state once at start and writes it back 250 ms after the last of a
 * burst of changes. Nothing is written before the stored state was read, so the initial
 * empty mix can never overwrite it. What the user must know about the store is kept
 * for the window to show: a write that failed (until one succeeds), and a store that
 * could not be read.
 */
export class StatePersistence {
  /** The host's text for the last write, when it failed: the folder, the reason, the system's words. */
  saveError = '';
  /** Said once at start: the stored state could not be read, and what became of it. */
  loadNotice = '';
  /** The presets that the last write that succeeded was the first to hold (not those read at start, nor one brought back). */
  newlyStoredPresets: readonly Preset[] = [];

  /** Every preset the store has held since start. */
  private readonly storedIds = new Set<string>();
  private loaded = false;
  private disposed = false;
  private saveTimer: unknown = null;

  constructor(
    private readonly clock: Clock,
    private readonly storage: StateStorage,
    /** The document as the fields stand when the save runs. */
    private readonly document: () => StateDocument,
    /** Any of the fields above changed. */
    private readonly changedNotice: () => void,
  ) {}

  /** The stored document; null when the store cannot be read (it is then never written) or the page went. */
  async load(): Promise<StateDocument | null> {
    let document: StateDocument;
    try {
      document = await this.storage.loadState();
    } catch (error) {
      if (this.disposed) return null;
      this.loadNotice = texts().storeUnreadable(textOf(error));
      this.changedNotice();
      return null;
    }
    if (this.disposed) return null;
    for (const preset of document.presets) this.storedIds.add(preset.id);
    if (this.storage.keptAside) this.loadNotice = texts().storeKeptAside(this.storage.keptAside);
    return document;
  }

  /** Called once the loaded document is in the fields: saving may begin, and does once. */
  markLoaded(): void {
    this.loaded = true;
    this.changed();
  }

  /** Arms the save: the document is written 250 ms after the last of a burst of changes. */
  changed(): void {
    if (!this.loaded || this.disposed) return;
    if (this.saveTimer !== null) this.clock.clearTimeout(this.saveTimer);
    this.saveTimer = this.clock.setTimeout(() => {
      this.saveTimer = null;
      void this.write(this.document());
    }, SAVE_DELAY_MS);
  }

  dismissLoadNotice(): void {
    if (this.loadNotice === '') return;
    this.loadNotice = '';
    this.changedNotice();
  }

  /** Drops a save still waiting: there is no save on exit. */
  dispose(): void {
    this.disposed = true;
    if (this.saveTimer !== null) this.clock.clearTimeout(this.saveTimer);
    this.saveTimer = null;
  }

  private async write(document: StateDocument): Promise<void> {
    let error = '';
    try {
      await this.storage.saveState(document);
    } catch (failure) {
      error = textOf(failure);
    }
    if (this.disposed) return;
    const firstStored = error === '' ? document.presets.filter((preset) => !this.storedIds.has(preset.id)) : [];
    if (error === this.saveError && firstStored.length === 0) return;
    this.saveError = error;
    if (firstStored.length > 0) {
      for (const preset of firstStored) this.storedIds.add(preset.id);
      this.newlyStoredPresets = firstStored;
    }
    this.changedNotice();
  }
}

function textOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

import type { Clock } from './clock';
import type { StateDocument } from './stateDocument';
import type { StateStorage } from './stateStorage';

const SAVE_DELAY_MS = 250;

/**
 * Reads the stored state once at start and writes it back 250 ms after the last of a
 * burst of changes. Nothing is written before the stored state was read, so the initial
 * empty mix can never overwrite it.
 */
export class StatePersistence {
  private loaded = false;
  private disposed = false;
  private saveTimer: unknown = null;

  constructor(
    private readonly clock: Clock,
    private readonly storage: StateStorage,
    /** The document as the fields stand when the save runs. */
    private readonly document: () => StateDocument,
  ) {}

  /** The stored document; null when the store cannot be read (it is then never written) or the page went. */
  async load(): Promise<StateDocument | null> {
    let document: StateDocument;
    try {
      document = await this.storage.loadState();
    } catch {
      return null;
    }
    return this.disposed ? null : document;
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
      void this.storage.saveState(this.document());
    }, SAVE_DELAY_MS);
  }

  /** Drops a save still waiting: there is no save on exit. */
  dispose(): void {
    this.disposed = true;
    if (this.saveTimer !== null) this.clock.clearTimeout(this.saveTimer);
    this.saveTimer = null;
  }
}

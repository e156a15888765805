import type { Clock } from './clock';

/** How long a deleted preset or a cleared mix can still be brought back. */
export const UNDO_MS = 8000;

/**
 * Things just taken away that can be brought back for a short while, each for its own
 * `UNDO_MS` from the moment it went.
 */
export class UndoWindow<T> {
  items: readonly T[] = [];
  private readonly timers = new Map<T, unknown>();

  constructor(
    private readonly clock: Clock,
    private readonly changed: () => void,
  ) {}

  offer(item: T): void {
    this.items = [...this.items, item];
    this.timers.set(
      item,
      this.clock.setTimeout(() => this.take(item), UNDO_MS),
    );
    this.changed();
  }

  /** Takes the item back out of the window; false when it is no longer there. */
  take(item: T): boolean {
    if (!this.items.includes(item)) return false;
    this.clock.clearTimeout(this.timers.get(item));
    this.timers.delete(item);
    this.items = this.items.filter((other) => other !== item);
    this.changed();
    return true;
  }

  dispose(): void {
    for (const timer of this.timers.values()) this.clock.clearTimeout(timer);
    this.timers.clear();
  }
}

/** Undo actions of listeners registered over the page's life, run together when it goes. */
export class Cleanups {
  private readonly actions: (() => void)[] = [];
  disposed = false;

  add(action: () => void): void {
    if (this.disposed) action();
    else this.actions.push(action);
  }

  /** Keeps a registration that completes later; one completing after `run` is undone at once. */
  keep(registration: Promise<() => void>): Promise<void> {
    return registration.then((unlisten) => this.add(unlisten), ignore);
  }

  run(): void {
    this.disposed = true;
    for (const action of this.actions.splice(0)) action();
  }
}

export function ignore(): void {
  // The failure is the operation's end; nothing is shown for it.
}

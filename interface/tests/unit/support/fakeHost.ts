// The host as the controller sees it: commands answered by test code, events recorded
// with the (fake) time they were sent, and a store file kept as a plain object.
import type { HostApi, KeyValueStore } from '../../../src/controller';

export interface SentEvent {
  event: string;
  payload: unknown;
  at: number;
}

export class FakeHost implements HostApi {
  desktop = true;
  readonly sent: SentEvent[] = [];
  readonly handlers = new Map<string, (payload: unknown) => void>();
  readonly commands = new Map<string, (args?: Record<string, unknown>, files?: ArrayLike<File>) => Promise<unknown>>();
  /** The store file's content; absent keys are absent. */
  readonly file: Record<string, unknown> = {};
  readonly openedStores: string[] = [];
  storeFails = false;
  /** What the host answers a save with while the disk refuses it; null while saves succeed. */
  saveFailure: string | null = null;
  /** Where the host reports it kept an unreadable store file, when it opens the store. */
  keptAside: string | null = null;
  writes = 0;
  /** The system's preferred languages, as the host reads them. */
  languages: string[] = [];

  isDesktopHost(): boolean {
    return this.desktop;
  }

  hostLanguages(): readonly string[] {
    return this.languages;
  }

  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>, files?: ArrayLike<File>): Promise<T> {
    const command = this.commands.get(cmd);
    return (command ? command(args, files) : Promise.reject(`no command ${cmd}`)) as Promise<T>;
  }

  async listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void> {
    this.handlers.set(event, handler as (payload: unknown) => void);
    return () => this.handlers.delete(event);
  }

  async emit(event: string, payload: unknown): Promise<void> {
    this.sent.push({ event, payload, at: Date.now() });
  }

  /** Delivers a host event the way the shell would. */
  fire(event: string, payload: unknown): void {
    this.handlers.get(event)?.(payload);
  }

  sentOf(event: string): SentEvent[] {
    return this.sent.filter((entry) => entry.event === event);
  }

  HostStore = {
    load: async (name: string): Promise<KeyValueStore> => {
      this.openedStores.push(name);
      if (this.storeFails) throw 'store unreadable';
      const pending: Record<string, unknown> = {};
      return {
        keptAside: this.keptAside,
        get: async <T>(key: string) => ({
          exists: key in this.file,
          value: (key in this.file ? structuredClone(this.file[key]) : undefined) as T | undefined,
        }),
        set: async (key: string, value: unknown) => {
          pending[key] = structuredClone(value);
        },
        save: async () => {
          if (this.saveFailure !== null) throw this.saveFailure;
          Object.assign(this.file, pending);
          this.writes++;
        },
      };
    },
  };
}

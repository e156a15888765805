import { request } from './bridge';

/** A JSON key-value store persisted as a file in the data directory. */
export class HostStore {
  private constructor(
    readonly name: string,
    /** Where the host put a store file it could not read, the first time it was opened; else null. */
    readonly keptAside: string | null,
  ) {}

  /** Opens (and reads) the store file of that name, relative to the data directory. */
  static async load(name: string): Promise<HostStore> {
    const answer = await request({ kind: 'facility', op: 'store.load', args: { name } });
    const keptAside = (answer as { kept_aside?: unknown } | null)?.kept_aside;
    return new HostStore(name, typeof keptAside === 'string' ? keptAside : null);
  }

  /** Whether the key exists, and its value when it does. */
  async get<T = unknown>(key: string): Promise<{ exists: boolean; value: T | undefined }> {
    const answer = (await request({ kind: 'facility', op: 'store.get', args: { name: this.name, key } })) as {
      exists: boolean;
      value?: T;
    };
    return { exists: answer.exists === true, value: answer.exists ? answer.value : undefined };
  }

  async set(key: string, value: unknown): Promise<void> {
    await request({ kind: 'facility', op: 'store.set', args: { name: this.name, key, value } });
  }

  /** Writes the store to its file now. */
  async save(): Promise<void> {
    await request({ kind: 'facility', op: 'store.save', args: { name: this.name } });
  }
}

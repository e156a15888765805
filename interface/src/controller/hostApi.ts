import * as host from '../host';

/** A key-value store of the host, as the controller uses it. */
export interface KeyValueStore {
  /** Where the host put a store file it could not read when this store was opened; else null. */
  readonly keptAside: string | null;
  get<T = unknown>(key: string): Promise<{ exists: boolean; value: T | undefined }>;
  set(key: string, value: unknown): Promise<void>;
  save(): Promise<void>;
}

/** The parts of the host module the controller uses; tests hand in their own. */
export interface HostApi {
  isDesktopHost(): boolean;
  /** The system's preferred languages, most wanted first, as the host gives them. */
  hostLanguages(): readonly string[];
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>, files?: ArrayLike<File>): Promise<T>;
  listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void>;
  emit(event: string, payload: unknown): Promise<void>;
  HostStore: { load(name: string): Promise<KeyValueStore> };
}

export const desktopHost: HostApi = host;

// Loaded on demand: only sound-path resolution needs it, and only as a fallback.
import { request } from './bridge';

/** The per-user data directory of the application. */
export async function appDataDir(): Promise<string> {
  return (await request({ kind: 'facility', op: 'path.appDataDir', args: {} })) as string;
}

/** Joins path parts with the host platform's separator. */
export async function join(...parts: string[]): Promise<string> {
  return (await request({ kind: 'facility', op: 'path.join', args: { parts } })) as string;
}

import { request } from './bridge';

/**
 * Invokes a host command by name. Resolves with the command's JSON answer;
 * rejects with the host's failure text (a plain string). `files` (a drop's) go with the
 * command to a host that takes them from the page: `import_dropped_sounds` on Windows.
 */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}, files?: ArrayLike<File>): Promise<T> {
  return request({ kind: 'invoke', cmd, args }, files) as Promise<T>;
}

import { request } from './bridge';

/**
 * Invokes a host command by name. Resolves with the command's JSON answer;
 * rejects with the host's failure text (a plain string).
 */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return request({ kind: 'invoke', cmd, args }) as Promise<T>;
}

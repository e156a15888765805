import { addEventHandler, send } from './bridge';

export type UnlistenFn = () => void;

/** Listens for a named event from the host (or emitted by the page itself). */
export async function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> {
  return addEventHandler(event, handler as (payload: unknown) => void);
}

/** Emits a named event with a JSON payload to every listener, host-side and page-side. */
export async function emit(event: string, payload: unknown): Promise<void> {
  send({ kind: 'emit', event, payload: payload === undefined ? null : payload });
}

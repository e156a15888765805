// The page's side of the channel to the desktop host. The host injects
// `window.__SONVALE_HOST__` into its own document only; in a plain browser it
// is absent and nothing here is used.

export interface HostBridge {
  /**
   * Sends one JSON text to the host, with files the user handed over (a drop's
   * DataTransfer.files) where the host reads them from the message (WebView2); a host
   * that reads a drop's files itself (WebKitGTK) ignores them.
   */
  post(message: string, files?: ArrayLike<File>): void;
  /** Set by this module; the host calls it with each JSON message for the page. */
  receive: ((message: string) => void) | null;
  /** The system's preferred languages, most wanted first, as the host read them at start. */
  readonly languages?: readonly string[];
}

declare global {
  interface Window {
    __SONVALE_HOST__?: HostBridge;
  }
}

type Reply = { kind: 'reply'; id: number; ok: true; value: unknown } | { kind: 'reply'; id: number; ok: false; error: string };
type HostEvent = { kind: 'event'; event: string; payload: unknown };

type Pending = { resolve: (value: unknown) => void; reject: (reason: unknown) => void };

const pending = new Map<number, Pending>();
const eventHandlers = new Map<string, Set<(payload: unknown) => void>>();
let nextId = 1;
let attached = false;

export function isDesktopHost(): boolean {
  return typeof window !== 'undefined' && typeof window.__SONVALE_HOST__?.post === 'function';
}

/** The system's preferred languages as the host gives them; empty where it gives none. */
export function hostLanguages(): readonly string[] {
  const languages = typeof window !== 'undefined' ? window.__SONVALE_HOST__?.languages : undefined;
  return Array.isArray(languages) ? languages.filter((tag): tag is string => typeof tag === 'string') : [];
}

function bridge(): HostBridge {
  const b = typeof window !== 'undefined' ? window.__SONVALE_HOST__ : undefined;
  if (!b) throw new Error('Not running inside the desktop host');
  if (!attached) {
    b.receive = onHostMessage;
    attached = true;
  }
  return b;
}

function onHostMessage(text: string): void {
  let message: Reply | HostEvent;
  try {
    message = JSON.parse(text);
  } catch {
    return;
  }
  if (message.kind === 'reply') {
    const waiting = pending.get(message.id);
    if (!waiting) return;
    pending.delete(message.id);
    if (message.ok) waiting.resolve(message.value);
    else waiting.reject(message.error);
  } else if (message.kind === 'event') {
    const handlers = eventHandlers.get(message.event);
    if (!handlers) return;
    for (const handler of [...handlers]) {
      try {
        handler(message.payload);
      } catch (error) {
        console.error(error);
      }
    }
  }
}

/**
 * Sends a request that the host answers; resolves with its value or rejects with its failure text.
 * `files` go with it to a host that takes files from the page.
 */
export function request(body: Record<string, unknown>, files?: ArrayLike<File>): Promise<unknown> {
  const b = bridge();
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    try {
      if (files && files.length > 0) b.post(JSON.stringify({ ...body, id }), files);
      else b.post(JSON.stringify({ ...body, id }));
    } catch (error) {
      pending.delete(id);
      reject(error instanceof Error ? error.message : String(error));
    }
  });
}

/** Sends a message the host does not answer. */
export function send(body: Record<string, unknown>): void {
  bridge().post(JSON.stringify(body));
}

export function addEventHandler(event: string, handler: (payload: unknown) => void): () => void {
  bridge();
  let handlers = eventHandlers.get(event);
  if (!handlers) {
    handlers = new Set();
    eventHandlers.set(event, handlers);
  }
  handlers.add(handler);
  return () => {
    handlers!.delete(handler);
    if (handlers!.size === 0) eventHandlers.delete(event);
  };
}

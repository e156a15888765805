import type { Cleanups } from './cleanups';

/** Where the controller hears about devices, focus and visibility. */
export interface PageEvents {
  window?: EventTarget | null;
  document?: (EventTarget & { visibilityState?: string }) | null;
  mediaDevices?: EventTarget | null;
}

export function defaultPageEvents(): PageEvents {
  return {
    window: typeof window === 'undefined' ? null : window,
    document: typeof document === 'undefined' ? null : document,
    mediaDevices: typeof navigator === 'undefined' ? null : (navigator.mediaDevices ?? null),
  };
}

function on(cleanups: Cleanups, target: EventTarget | null | undefined, type: string, handler: () => void): void {
  if (!target) return;
  target.addEventListener(type, handler);
  cleanups.add(() => target.removeEventListener(type, handler));
}

/** Calls `returned` when the window comes back. */
export function listenToPage(page: PageEvents, cleanups: Cleanups, returned: () => void): void {
  const { window: win, document: doc } = page;
  on(cleanups, win, 'focus', returned);
  on(cleanups, doc, 'visibilitychange', () => {
    if (doc?.visibilityState === 'visible') returned();
  });
}

/**
 * Calls `devicesChanged` on a change of audio devices. Listening starts the platform's
 * media framework, so the controller listens only once an engine holds the mix.
 */
export function listenToDevices(page: PageEvents, cleanups: Cleanups, devicesChanged: () => void): void {
  on(cleanups, page.mediaDevices, 'devicechange', devicesChanged);
}

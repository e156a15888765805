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

/** Calls `devicesChanged` on a change of audio devices, `returned` when the window comes back. */
export function listenToPage(
  page: PageEvents,
  cleanups: Cleanups,
  handlers: { devicesChanged(): void; returned(): void },
): void {
  const { window: win, document: doc, mediaDevices } = page;
  const on = (target: EventTarget | null | undefined, type: string, handler: () => void) => {
    if (!target) return;
    target.addEventListener(type, handler);
    cleanups.add(() => target.removeEventListener(type, handler));
  };
  on(mediaDevices, 'devicechange', () => handlers.devicesChanged());
  on(win, 'focus', () => handlers.returned());
  on(doc, 'visibilitychange', () => {
    if (doc?.visibilityState === 'visible') handlers.returned();
  });
}

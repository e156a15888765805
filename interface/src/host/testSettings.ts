// Settings only a test build of the program gives the page: the shell of such a build
// sets them on the page's global object before the document's scripts run. Shipped
// builds set none, and the page then behaves as shipped.

declare global {
  interface Window {
    /** Shortens the living mix's durations by this factor (e.g. 0.05: twenty times as fast). */
    __SONVALE_VARIATION_TIMESCALE__?: unknown;
  }
}

/** The factor the living mix's durations are shortened by: 1 unless a test build says otherwise. */
export function variationTimescale(): number {
  const value = typeof window === 'undefined' ? undefined : window.__SONVALE_VARIATION_TIMESCALE__;
  return typeof value === 'number' && value > 0 && value <= 1 ? value : 1;
}

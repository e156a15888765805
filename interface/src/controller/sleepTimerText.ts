/** The longest timer the panel accepts: a day. */
export const MAX_SLEEP_MINUTES = 1440;

export const SLEEP_STOPPING_LABEL = '正在停止...';

/**
 * The remaining time as minutes and two-digit seconds ("14:59"); minutes never roll over
 * into hours. While the fade runs the label says the mix is stopping instead.
 */
export function formatSleepLabel(remainingMs: number, fading = false): string {
  if (fading) return SLEEP_STOPPING_LABEL;
  const seconds = Math.max(0, Math.floor(remainingMs / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

/** What the custom-minutes field keeps of an edit: its digits only. */
export function sanitizeMinutesInput(text: string): string {
  return text.replace(/[^0-9]/g, '');
}

/** The field's value in whole minutes, limited to 1..1440, or null when it holds none. */
export function parseCustomMinutes(text: string): number | null {
  const trimmed = text.trim();
  if (!/^[0-9]+$/.test(trimmed)) return null;
  const minutes = Number(trimmed);
  if (!Number.isFinite(minutes)) return null;
  return Math.min(MAX_SLEEP_MINUTES, Math.max(1, Math.floor(minutes)));
}

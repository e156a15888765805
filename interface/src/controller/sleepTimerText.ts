import { texts } from '../i18n';

/** The longest timer the panel accepts: a day. */
export const MAX_SLEEP_MINUTES = 1440;

/** What the panel says under a minutes field it cannot take. */
export function sleepMinutesHint(): string {
  return texts().sleepMinutesHint(MAX_SLEEP_MINUTES);
}

/**
 * The remaining time as minutes and two-digit seconds ("14:59"), from an hour on as hours,
 * minutes and seconds ("23:59:58"). While the fade runs the label says the mix is stopping
 * instead.
 */
export function formatSleepLabel(remainingMs: number, fading = false): string {
  if (fading) return texts().sleepStopping;
  const seconds = Math.max(0, Math.floor(remainingMs / 1000));
  const minutes = Math.floor(seconds / 60);
  const twoDigits = (value: number) => String(value).padStart(2, '0');
  if (minutes < 60) return `${minutes}:${twoDigits(seconds % 60)}`;
  return `${Math.floor(minutes / 60)}:${twoDigits(minutes % 60)}:${twoDigits(seconds % 60)}`;
}

// A Chinese input method types full-width digits (U+FF10 to U+FF19).
const FULL_WIDTH_ZERO = 0xff10;

/**
 * The field's text as whole minutes from 1 to `MAX_SLEEP_MINUTES`, digits half- or
 * full-width, blanks around them allowed; null for anything else (a fraction, a sign, 0,
 * more than a day), which the panel refuses rather than guess at.
 */
export function parseCustomMinutes(text: string): number | null {
  const digits = text.trim().replace(/[０-９]/g, (digit) => String(digit.charCodeAt(0) - FULL_WIDTH_ZERO));
  if (!/^[0-9]{1,5}$/.test(digits)) return null;
  const minutes = Number(digits);
  return minutes >= 1 && minutes <= MAX_SLEEP_MINUTES ? minutes : null;
}

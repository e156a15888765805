import { texts } from '../i18n';

/**
 * The name offered for a new preset: "预设 " and the local date and time as Chinese writes
 * them ("预设 2024/5/6 07:08:09"), or its English form, in the interface's language
 * whatever the system's locale.
 */
export function defaultPresetName(date: Date = new Date()): string {
  return texts().defaultPresetName(date);
}

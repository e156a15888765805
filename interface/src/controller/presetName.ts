/**
 * The name offered for a new preset: "预设 " and the local date and time as the user's
 * locale writes them (or the locale given).
 */
export function defaultPresetName(date: Date = new Date(), locale?: string): string {
  return `预设 ${date.toLocaleString(locale)}`;
}

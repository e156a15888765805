/** The name offered for a new preset: "预设 " and the local date and time as the user's locale writes them. */
export function defaultPresetName(date: Date = new Date()): string {
  return `预设 ${date.toLocaleString()}`;
}

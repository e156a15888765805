/** The languages the interface speaks. */
export type Language = 'zh' | 'en';

export const LANGUAGES: readonly Language[] = ['zh', 'en'];

/**
 * The language for a list of the system's preferred languages, most wanted first (BCP 47
 * tags or POSIX locale names): Chinese where Chinese comes first, and where the system
 * names no language at all (the C or POSIX locale); English for every other language.
 */
export function languageFor(preferred: readonly string[]): Language {
  const first = preferred.map((tag) => tag.trim()).find((tag) => tag !== '');
  if (first === undefined) return 'zh';
  const name = first.split(/[-_.@]/)[0].toLowerCase();
  if (name === 'zh' || name === 'c' || name === 'posix') return 'zh';
  return 'en';
}

/** A stored choice read back: a language, or null for "as the system says". */
export function readLanguageChoice(value: unknown): Language | null {
  return LANGUAGES.includes(value as Language) ? (value as Language) : null;
}

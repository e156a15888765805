// The language the interface speaks and its texts. One table per language (zh.ts, en.ts),
// the same keys in each; views read the current one through `texts()` while they render,
// and everything renders again when the language changes.
import { en } from './en';
import type { Language } from './language';
import { SOUND_NAMES_EN } from './soundNamesEn';
import { zh, type Texts } from './zh';

export { languageFor, readLanguageChoice, LANGUAGES, type Language } from './language';
export type { Texts } from './zh';

const TABLES: Record<Language, Texts> = { zh, en };

let current: Language = 'zh';

/** The language texts come in now. */
export function currentLanguage(): Language {
  return current;
}

/** Makes `language` the one texts come in; what shows them must render again. */
export function useLanguage(language: Language): void {
  current = language;
  if (typeof document === 'undefined') return;
  document.documentElement.lang = language === 'zh' ? 'zh-CN' : 'en';
  document.title = TABLES[language].appHeading;
}

/** The current language's texts. */
export function texts(): Texts {
  return TABLES[current];
}

/** The table of one language, for tests and for texts the host shows. */
export function textsOf(language: Language): Texts {
  return TABLES[language];
}

/** A catalogue sound's name in the current language (the user's own sounds keep theirs). */
export function soundName(id: string, catalogueName: string): string {
  return current === 'en' ? (SOUND_NAMES_EN[id] ?? catalogueName) : catalogueName;
}

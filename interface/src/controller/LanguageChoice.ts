import { languageFor, readLanguageChoice, useLanguage, type Language } from '../i18n';
import { ignore } from './cleanups';
import type { HostApi, KeyValueStore } from './hostApi';
import { pageLocalStorage } from './stateStorage';

/** The key of the store file that keeps the user's choice of language, beside the state. */
const LANGUAGE_KEY = 'language';
/** The same in a plain browser's local storage. */
const LOCAL_STORAGE_LANGUAGE_KEY = 'sonvale.language';
/** Tells the host the language the interface speaks, for its tray, media title and dialogs. */
const UI_LANGUAGE = 'ui://language';

/**
 * Which language the interface speaks: the user's choice where there is one, else the
 * system's (from the host on the desktop, from the browser otherwise). The host hears
 * each change, so the tray and the media title follow.
 */
export class LanguageChoice {
  /** The user's choice; null follows the system. */
  choice: Language | null = null;
  private system: Language = 'zh';

  constructor(
    private readonly host: HostApi,
    private readonly openStore: () => Promise<KeyValueStore>,
    private readonly changed: () => void,
  ) {
    // The system's language is known at once, so the first view is drawn in it.
    this.system = languageFor(this.systemLanguages());
    useLanguage(this.system);
  }

  get language(): Language {
    return this.choice ?? this.system;
  }

  /** Reads the system's languages and the stored choice; before the first view settles. */
  async load(): Promise<void> {
    this.choice = await this.storedChoice();
    this.apply();
  }

  /** Takes the user's choice (null: as the system says) and keeps it. */
  choose(choice: Language | null): void {
    this.choice = choice;
    this.apply();
    void this.store(choice);
  }

  private apply(): void {
    useLanguage(this.language);
    if (this.host.isDesktopHost()) this.host.emit(UI_LANGUAGE, this.language).catch(ignore);
    this.changed();
  }

  private systemLanguages(): readonly string[] {
    if (this.host.isDesktopHost()) return this.host.hostLanguages();
    return typeof navigator === 'undefined' ? [] : navigator.languages;
  }

  private async storedChoice(): Promise<Language | null> {
    if (!this.host.isDesktopHost()) return readLanguageChoice(pageLocalStorage()?.getItem(LOCAL_STORAGE_LANGUAGE_KEY));
    try {
      return readLanguageChoice((await (await this.openStore()).get(LANGUAGE_KEY)).value);
    } catch {
      return null;
    }
  }

  private async store(choice: Language | null): Promise<void> {
    try {
      if (!this.host.isDesktopHost()) {
        pageLocalStorage()?.setItem(LOCAL_STORAGE_LANGUAGE_KEY, choice ?? '');
        return;
      }
      const store = await this.openStore();
      await store.set(LANGUAGE_KEY, choice);
      await store.save();
    } catch {
      // Kept in memory; the next choice saves it again.
    }
  }
}

import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { SOUNDS } from '../../src/catalogue';
import { languageFor, textsOf } from '../../src/i18n';
import { SOUND_NAMES_EN } from '../../src/i18n/soundNamesEn';

const SRC = fileURLToPath(new URL('../../src/', import.meta.url));
const HAN = /\p{Script=Han}/u;

function sources(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return name === 'i18n' ? [] : sources(path);
    return /\.tsx?$/.test(name) ? [readFileSync(path, 'utf8')] : [];
  });
}

/** Every text of a table, functions called with sample arguments. */
function allTexts(value: unknown): string[] {
  if (typeof value === 'string') return [value];
  if (typeof value === 'function') {
    // Called with what its parameters are: names, counts, lists of names or a date.
    for (const sample of ['X', 2, ['A', 'B'], new Date(0)]) {
      try {
        return [String(value(...Array(value.length).fill(sample)))];
      } catch {
        // Not this kind of argument.
      }
    }
    throw new Error(`a text no sample argument makes: ${value}`);
  }
  if (value && typeof value === 'object') return Object.values(value).flatMap(allTexts);
  return [];
}

describe('the tables of texts', () => {
  const zh = textsOf('zh');
  const en = textsOf('en');

  it('have the same keys, each used by the interface', () => {
    expect(Object.keys(en).sort()).toEqual(Object.keys(zh).sort());
    const code = sources(SRC).join('\n');
    const unused = Object.keys(zh).filter((key) => !new RegExp(`\\.${key}\\b`).test(code));
    expect(unused).toEqual([]);
  });

  it('speak their own language: no Han in English but the name of Chinese itself', () => {
    const english = allTexts({ ...en, languageNames: { en: en.languageNames.en } });
    expect(english.filter((text) => HAN.test(text))).toEqual([]);
    expect(allTexts(zh).every((text) => text.trim() !== '')).toBe(true);
  });

  it('name every sound of the catalogue in English, and nothing else', () => {
    expect(Object.keys(SOUND_NAMES_EN).sort()).toEqual(SOUNDS.map((sound) => sound.id).sort());
    expect(Object.values(SOUND_NAMES_EN).filter((name) => HAN.test(name))).toEqual([]);
    expect(new Set(Object.values(SOUND_NAMES_EN)).size).toBe(SOUNDS.length);
  });

  it('count in English with plural forms and grouped digits', () => {
    expect([1, 2, 1440].map((count) => en.presetSoundCount(count))).toEqual(['1 sound', '2 sounds', '1,440 sounds']);
    expect(en.sleepMinutes(15)).toBe('15 min');
    expect(en.announceSleepStarted(1)).toBe('Sleep timer on: stops in 1 minute');
    expect(zh.presetSoundCount(3)).toBe('3 个声音');
  });
});

describe('the language for the system', () => {
  it.each([
    [['zh-CN', 'en'], 'zh'],
    [['zh_TW.UTF-8'], 'zh'],
    [['en-US', 'zh-CN'], 'en'],
    [['de_DE.UTF-8', 'de'], 'en'],
    [['fr'], 'en'],
    [['C'], 'zh'],
    [['POSIX'], 'zh'],
    [['C.UTF-8'], 'zh'],
    [[], 'zh'],
    [['', ' '], 'zh'],
  ])('%j speaks %s', (preferred, language) => {
    expect(languageFor(preferred)).toBe(language);
  });
});

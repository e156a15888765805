// The interface in the user's language: English where the system prefers a language other
// than Chinese, in a plain browser and inside the desktop host, every text and accessible
// name of it; and the window menu's choice, which switches everything at once and is kept.
import { describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { stateDocument } from './viewsFixtures/openApp';
import { useBuiltApp } from './viewsFixtures/builtApp';

const withApp = useBuiltApp();
const HAN = /\p{Script=Han}/u;

// User data in plain letters, so that any Han character on screen is the interface's.
const STATE = stateDocument(
  [
    { trackId: 't1', soundId: 'noise_brown', volume: 0.3 },
    { trackId: 't2', soundId: 'noise_pink', volume: 0.2 },
  ],
  [{ id: 'p1', name: 'Evening', tracks: [{ soundId: 'nature_waves', volume: 0.4 }], createdAt: 1, updatedAt: 1 }],
);

/** Every text the page shows or names for assistive technology, with where it is. */
const textsOnPage = (page: Page) =>
  page.evaluate(() => {
    const found: string[] = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent?.trim();
      if (text) found.push(`${node.parentElement?.className}: ${text}`);
    }
    for (const element of document.querySelectorAll('*')) {
      for (const name of ['aria-label', 'title', 'placeholder', 'aria-valuetext']) {
        const value = element.getAttribute(name);
        if (value) found.push(`${element.className} [${name}]: ${value}`);
      }
    }
    return found;
  });

const openMenu = (page: Page) => page.locator('.windowMenuButton').click();

describe('with an English system', () => {
  test.each([
    ['a plain browser', { locale: 'en-GB' }],
    ['the desktop host', { host: { soundsStatus: { installed: false, sounds_dir: '/data/sounds' }, languages: ['en_US.UTF-8', 'en_US', 'en'] } }],
  ])('in %s every text and accessible name is English', async (_, options) => {
    await withApp({ ...options, storedState: STATE }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.locator('.sleepTimerInput').fill('0');
      expect(await page.locator('.mixerTitle').textContent()).toBe('Mixer');
      expect((await textsOnPage(page)).filter((text) => HAN.test(text))).toEqual([]);
      // What the live region says, and the menu but for the name of Chinese itself.
      await page.locator('.categoryButton', { hasText: 'Noise' }).click();
      await page.locator('.soundCard', { hasText: 'White noise' }).click();
      await page.waitForFunction(() => document.querySelector('[role="status"]')?.textContent === 'White noise added. Playing');
      await openMenu(page);
      const items = await page.locator('.windowMenuItem').allTextContents();
      expect(items.filter((item) => HAN.test(item))).toEqual(['中文']);
    });
  });
});

describe('the language control', () => {
  test('switches every text at once, is kept after a restart, and gives way to the system again', async () => {
    await withApp({ locale: 'en-GB', storedState: STATE }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await openMenu(page);
      await page.locator('.windowMenuItem', { hasText: '中文' }).click();
      expect(await page.locator('.mixerTitle').textContent()).toBe('混音台');
      expect(await page.locator('.mixerTrackName').allTextContents()).toEqual(['棕噪声', '粉噪声']);
      expect(await page.locator('.categoryButton').first().textContent()).toBe('自然');
      expect(await page.evaluate(() => document.documentElement.lang)).toBe('zh-CN');

      await page.reload();
      await page.waitForSelector('.mixerTrack');
      expect(await page.locator('.mixerTitle').textContent()).toBe('混音台');
      await openMenu(page);
      expect(await page.locator('.windowMenuItem[aria-checked="true"]').allTextContents()).toEqual(['中文']);
      await page.locator('.windowMenuItem', { hasText: '跟随系统语言' }).click();
      expect(await page.locator('.mixerTitle').textContent()).toBe('Mixer');
      expect(await page.locator('.mixerTrackName').allTextContents()).toEqual(['Brown noise', 'Pink noise']);
    });
  });
});

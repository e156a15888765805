// Single views drawn from plain props in real Chromium, for what the whole interface
// cannot show quickly: a category the catalogue does not know, the sleep timer's
// countdown and fade, a mix that empties behind the open save dialog, long card names.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { launchChromium, serveDirectory, type StaticServer } from './chromium';

const HARNESS_DIR = fileURLToPath(new URL('./viewsFixtures/harness/', import.meta.url));

let outDir: string;
let browser: Browser;
let server: StaticServer;
let context: BrowserContext;
let page: Page;

beforeAll(async () => {
  outDir = mkdtempSync(join(tmpdir(), 'sonvale-views-harness-'));
  await build({
    root: HARNESS_DIR,
    configFile: false,
    logLevel: 'error',
    esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
    build: { outDir, emptyOutDir: true },
  });
  server = await serveDirectory(outDir);
  browser = await launchChromium();
});

afterAll(async () => {
  await context?.close();
  await browser?.close();
  await server?.close();
  if (outDir) rmSync(outDir, { recursive: true, force: true });
});

async function freshPage(): Promise<Page> {
  await context?.close();
  context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  page = await context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => 'harness' in window);
  return page;
}

const calls = () => page.evaluate(() => window.harness.calls);
const panel = (values: object) => page.evaluate((v) => window.harness.showPanel(v as never), values);
const track = { trackId: 't1', soundId: 'noise_white', name: '白噪声', volume: 0.35 };
const idlePanel = { tracks: [track], playing: false, presets: [], sleepRemainingMs: null, sleepFading: false };

describe('a category outside the nine', () => {
  test('is labelled by its key with the single-line icon; a key with no group gives an empty grid titled by the key', async () => {
    await freshPage();
    await page.evaluate(() =>
      window.harness.showCatalogue(
        [
          ['Nature', [{ id: 'a', name: '溪流' }]],
          ['Space', [{ id: 'b', name: '一个非常非常非常非常非常非常非常非常长的声音名字' }]],
        ],
        'Space',
      ),
    );
    const extra = page.locator('.categoryButton').nth(1);
    expect([await extra.textContent(), await extra.getAttribute('title'), await extra.getAttribute('aria-selected')]).toEqual(['Space', 'Space', 'true']);
    expect(await extra.locator('svg > *').evaluateAll((shapes) => shapes.map((shape) => shape.getAttribute('d')))).toEqual(['M4 12h16']);
    expect(await page.locator('.categoryTitleText').textContent()).toBe('Space');

    // A long name on a card wraps instead of being cut.
    const name = page.locator('.soundCardName');
    expect(await name.evaluate((el) => [getComputedStyle(el).whiteSpace, el.scrollWidth <= el.clientWidth, el.clientHeight > 30])).toEqual([
      'normal', true, true,
    ]);

    await page.locator('.soundCard').click();
    await extra.click();
    expect(await calls()).toEqual([
      ['onAddSound', 'b'],
      ['onSelectCategory', 'Space'],
    ]);

    await page.evaluate(() => window.harness.showCatalogue([['Nature', [{ id: 'a', name: '溪流' }]]], 'Missing'));
    expect(await page.locator('.soundCard').count()).toBe(0);
    expect(await page.locator('.categoryTitleText').textContent()).toBe('Missing');
  });
});

describe('sleep timer status', () => {
  test.each([
    [null, false, '未开启', ['15 分钟', '30 分钟', '计时']],
    [899_000, false, '剩余 14:59', ['取消定时器']],
    [3_599_000, false, '剩余 59:59', ['取消定时器']],
    [5_400_000, false, '剩余 1:30:00', ['取消定时器']],
    [86_398_000, false, '剩余 23:59:58', ['取消定时器']],
    [0, true, '正在停止...', ['取消定时器']],
  ])('remaining %s ms, fading %s: "%s"', async (sleepRemainingMs, sleepFading, status, buttons) => {
    await freshPage();
    await panel({ ...idlePanel, sleepRemainingMs, sleepFading });
    expect(await page.locator('.sleepTimerStatus').textContent()).toBe(status);
    expect(await page.locator('.sleepTimerControls button').allTextContents()).toEqual(buttons);
  });

  test('the custom text survives a running timer and comes back with the controls', async () => {
    await freshPage();
    await panel(idlePanel);
    await page.locator('.sleepTimerInput').fill('45');
    await page.locator('.sleepTimerStartButton').click();
    await panel({ ...idlePanel, sleepRemainingMs: 2_700_000 });
    expect(await page.locator('.sleepTimerInput').count()).toBe(0);
    await panel(idlePanel);
    expect(await page.locator('.sleepTimerInput').inputValue()).toBe('45');
    expect(await calls()).toEqual([['onStartSleepTimer', 45]]);
  });
});

describe('save dialog', () => {
  test('when the mix empties behind the open dialog, submitting does nothing and the dialog stays', async () => {
    await freshPage();
    await panel(idlePanel);
    await page.locator('.mixerSectionAction').click();
    await page.locator('.dialogInput').fill('晚间');
    await panel({ ...idlePanel, tracks: [] });
    await page.locator('.dialogInput').press('Enter');
    await page.locator('.dialogButtonPrimary').click();
    expect(await page.locator('.dialogOverlay').count()).toBe(1);
    expect(await calls()).toEqual([]);

    // With tracks again the same text saves, trimmed, and the dialog closes.
    await panel(idlePanel);
    await page.locator('.dialogButtonPrimary').click();
    expect(await page.locator('.dialogOverlay').count()).toBe(0);
    expect(await calls()).toEqual([['onSavePreset', '晚间']]);
  });

});

describe("removing one of the user's own sounds", () => {
  const preset = (id: string, name: string, soundIds: string[]) => ({
    id, name, tracks: soundIds.map((soundId) => ({ soundId, volume: 0.5 })), createdAt: 1, updatedAt: 1,
  });
  const sounds = [{ id: 'my_fan', name: '风扇' }, { id: 'my_sea', name: '海边' }];
  const presets = [preset('a', '夜里', ['my_fan']), preset('b', '午后', ['my_fan', 'noise_white']), preset('c', '海', ['my_sea'])];

  test.each([
    ['my_fan', '确定移除？预设“夜里”、“午后”里的它也会去掉，“夜里”将没有声音。'],
    ['my_sea', '确定移除？预设“海”里的它也会去掉，“海”将没有声音。'],
  ])('%s: the question names the presets that hold it and those left with none', async (soundId, question) => {
    await freshPage();
    await page.evaluate(([s, p]) => window.harness.showMySounds(s, p as never), [sounds, presets] as const);
    const name = sounds.find((sound) => sound.id === soundId)!.name;
    await page.locator(`button[aria-label="移除 ${name}"]`).click();
    const confirm = page.locator('.mySoundConfirm');
    expect(await confirm.locator('.mySoundConfirmText').textContent()).toBe(question);
    // Its two buttons stand side by side on one line, inside the card's column.
    const boxes = await confirm.locator('button').evaluateAll((buttons) => buttons.map((b) => b.getBoundingClientRect().toJSON()));
    expect(boxes.map((box) => box.top)).toEqual([boxes[0].top, boxes[0].top]);
    const item = await page.locator('.mySoundItem').first().evaluate((el) => el.getBoundingClientRect().toJSON());
    expect(boxes.every((box) => box.left >= item.left && box.right <= item.right)).toBe(true);
    await confirm.locator('button', { hasText: '移除' }).click();
    expect(await calls()).toEqual([['onRemoveMySound', soundId]]);
  });

  test('a sound no preset holds is asked about in two words', async () => {
    await freshPage();
    await page.evaluate(([s]) => window.harness.showMySounds(s, []), [sounds] as const);
    await page.locator('button[aria-label="移除 风扇"]').click();
    expect(await page.locator('.mySoundConfirmText').textContent()).toBe('确定移除？');
  });

  test('a preset left with no sound says so and loads nothing', async () => {
    await freshPage();
    await panel({ ...idlePanel, presets: [preset('a', '夜里', ['gone']), preset('b', '白', ['noise_white'])] });
    const rows = page.locator('.presetLoad');
    expect(await rows.allTextContents()).toEqual(['夜里没有声音', '白1 个声音']);
    expect(await rows.first().getAttribute('aria-disabled')).toBe('true');
    // Disabled to the pointer's tools too; a click through anyway does nothing.
    await rows.first().click({ force: true });
    await rows.nth(1).click();
    expect(await calls()).toEqual([['onLoadPreset', 'b']]);
  });
});

describe('the card that adds a sound', () => {
  test('is as tall as the cards in its row, not as the card with its buttons below', async () => {
    await freshPage();
    await page.evaluate(() => window.harness.showMySounds([{ id: 'my_fan', name: '风扇' }], []));
    // The grid as wide as the window's middle column, several cards a row.
    await page.addStyleTag({ content: '.mainLayout { display: block !important; width: 700px; }' });
    const [add, card] = await page.evaluate(() =>
      ['.addSoundCard', '.mySoundItem .soundCard'].map((selector) => document.querySelector(selector)!.getBoundingClientRect().toJSON()),
    );
    expect(add.top).toBe(card.top);
    expect(add.height).toBeCloseTo(card.height, 0);
  });
});

describe('volume rows', () => {
  test("a track's mode button keeps a tooltip that stays true when a click changes the mode", async () => {
    await freshPage();
    await panel(idlePanel);
    const chip = page.locator('.mixerTrackVariation');
    const before = await chip.getAttribute('title');
    await chip.click();
    expect(await calls()).toEqual([['onSetVariation', 't1', 'swell']]);
    await panel({ ...idlePanel, tracks: [{ ...track, variation: 'swell' }] });
    expect(await chip.textContent()).toBe('起伏');
    expect(await chip.getAttribute('title')).toBe(before);
    expect(before).toBe('变化方式，点击依次切换：恒定 → 起伏 → 时隐时现');
  });

  test('a slider reports every step as a number; Tab goes from a slider to its button', async () => {
    await freshPage();
    await panel(idlePanel);
    await page.locator('.masterVolume .volumeSlider').focus();
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.className)).toBe('masterMute volumeRowButton');
    // The first track's mode button, then its slider.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('白噪声 音量');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('移除 白噪声');
    expect(await calls()).toEqual([
      ['onSetMasterVolume', 0.59],
      ['onUpdateVolume', 't1', 0.36],
      ['onUpdateVolume', 't1', 0.35],
      ['onUpdateVolume', 't1', 0.34],
    ]);
  });

  test.each([
    [0.6, '60%', 'false', '静音'],
    [0.0001, '静音', 'true', '取消静音'],
    [0, '静音', 'true', '取消静音'],
  ])('a master volume of %s reads %s, its speaker pressed %s, titled %s', async (globalVolume, value, pressed, title) => {
    await freshPage();
    await panel({ ...idlePanel, globalVolume });
    const mute = page.locator('.masterMute');
    expect(await page.locator('.masterVolumeLabel').textContent()).toBe('总音量');
    expect(await page.locator('.masterVolumeValue').textContent()).toBe(value);
    expect(await page.locator('.masterVolume .volumeSlider').getAttribute('aria-valuetext')).toBe(value);
    expect([await mute.getAttribute('aria-label'), await mute.getAttribute('aria-pressed'), await mute.getAttribute('title')]).toEqual([
      '静音', pressed, title,
    ]);
    await mute.click();
    expect(await calls()).toEqual([['onToggleMute']]);
  });
});

// The built interface as assistive technology meets it: an accessibility audit (axe-core)
// of every view and state a user reaches, what the live region says, and a journey made
// with the keyboard alone.
import { describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { stateDocument, type OpenOptions } from './viewsFixtures/openApp';
import { useBuiltApp } from './viewsFixtures/builtApp';

const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const withApp = useBuiltApp();

/** What axe-core finds wrong on the page as it stands: rule, impact and the elements. */
async function auditViolations(page: Page): Promise<string[]> {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: AXE_SOURCE });
  return page.evaluate(async () => {
    const { violations } = await (window as unknown as { axe: typeof import('axe-core') }).axe.run(document, {
      resultTypes: ['violations'],
    });
    return violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((node) => node.target.join(' ')).join(', ')}`);
  });
}

// Only synthesised sounds: a plain browser has no sound library for the recordings.
const MIX = stateDocument(
  [
    { trackId: 't-white', soundId: 'noise_white', volume: 0.35 },
    { trackId: 't-brown', soundId: 'noise_brown', volume: 0.555 },
    { trackId: 't-tone', soundId: 'tone_432', volume: 0.1 },
  ],
  [
    { id: 'p1', name: '一个很长很长很长很长很长很长很长的预设名字', tracks: [{ soundId: 'noise_white', volume: 0.3 }], createdAt: 1, updatedAt: 2 },
    { id: 'p2', name: '午后', tracks: [{ soundId: 'noise_pink', volume: 0.3 }], createdAt: 1, updatedAt: 1 },
  ],
);
const MISSING_PACK = { soundsStatus: { installed: false, sounds_dir: '/data/sounds' } };

const play = async (page: Page) => {
  await page.locator('.playButton').click();
  await page.waitForSelector('.playButton:text("暂停")');
};
const openBanner = async (page: Page) => {
  await page.waitForSelector('.assetsBanner');
};
const startDownload = async (page: Page) => {
  await openBanner(page);
  await page.locator('.assetsBannerButton').click();
  await page.evaluate(() =>
    window.__fakeHost.emit('sounds://download_progress', { downloaded_bytes: 400, total_bytes: 1000, bytes_per_sec: 2048, done: false }),
  );
  await page.waitForSelector('.assetsBannerProgressFill');
};

const STATES: [string, OpenOptions, (page: Page) => Promise<void>][] = [
  ['start', {}, async () => {}],
  ['the banner offering the pack', { host: MISSING_PACK }, openBanner],
  ['the banner downloading', { host: MISSING_PACK }, startDownload],
  [
    'the banner after a failed download',
    { host: MISSING_PACK },
    async (page) => {
      await startDownload(page);
      await page.evaluate(() => window.__fakeHost.finishInstall('下载失败: HTTP 404'));
      await page.waitForSelector('.assetsBannerError');
    },
  ],
  [
    'a mix playing, presets listed',
    { storedState: MIX },
    async (page) => {
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      await play(page);
    },
  ],
  [
    'the save dialog',
    { storedState: MIX },
    async (page) => {
      await page.locator('.mixerSectionAction').click();
      await page.waitForSelector('.dialogOverlay');
    },
  ],
  [
    'the sleep timer counting',
    { storedState: MIX },
    async (page) => {
      await page.locator('.sleepTimerButton', { hasText: '15 分钟' }).click();
      await page.waitForSelector('.sleepTimerButtonDanger');
    },
  ],
  [
    'the sleep timer fading',
    { storedState: MIX },
    async (page) => {
      await play(page);
      await page.locator('.sleepTimerButton', { hasText: '15 分钟' }).click();
      // The system clock jumps past the deadline.
      await page.evaluate(() => {
        const realNow = Date.now.bind(Date);
        Date.now = () => realNow() + 15 * 60_000;
      });
      await page.waitForSelector('.sleepTimerStatus:text("正在停止...")');
    },
  ],
  ['960 px wide, a mix listed', { width: 960, height: 700, storedState: MIX }, async () => {}],
  ['720 px wide, a mix listed', { width: 720, height: 700, storedState: MIX }, async () => {}],
  ['420 px wide, a mix listed', { width: 420, height: 700, storedState: MIX }, async () => {}],
];

describe('accessibility audit', () => {
  test.each(STATES)('%s: no violation', async (_state, options, reach) => {
    await withApp(options, async (page) => {
      await reach(page);
      expect(await auditViolations(page)).toEqual([]);
    });
  });
});

const liveText = (page: Page) => page.locator('[role="status"][aria-live="polite"]').textContent();
/** Waits until the live region says `text`. */
const hear = (page: Page, text: string) =>
  page.waitForFunction((expected) => document.querySelector('[role="status"]')?.textContent === expected, text, { timeout: 5000 });

/** Presses Tab until the focused element matches `selector`; fails after `limit` presses. */
async function tabTo(page: Page, selector: string, limit = 40): Promise<void> {
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press('Tab');
    if (await page.evaluate((s) => document.activeElement?.matches(s) ?? false, selector)) return;
  }
  throw new Error(`Tab never reached ${selector}`);
}

describe('what a screen reader is told', () => {
  test('cards carry their pressed state, sliders their percentage; a restored mix is not announced, changes are', async () => {
    await withApp({ storedState: MIX }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.waitForTimeout(300);
      expect(await liveText(page)).toBe('');
      const sliders = await page.locator('.volumeSlider').evaluateAll((els) => els.map((el) => [el.getAttribute('aria-label'), el.getAttribute('aria-valuetext')]));
      expect(sliders).toEqual([
        ['总音量', '60%'],
        ['白噪声 音量', '35%'],
        ['棕噪声 音量', '56%'],
        ['纯音 432Hz 音量', '10%'],
      ]);

      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      const pink = page.locator('.soundCard', { hasText: '粉噪声' });
      expect(await page.locator('.soundCard').evaluateAll((els) => els.map((el) => el.getAttribute('aria-pressed')))).toEqual([
        'true', 'false', 'true',
      ]);
      await pink.click();
      await hear(page, '粉噪声 已添加，正在播放');
      expect(await pink.getAttribute('aria-pressed')).toBe('true');
      await pink.click();
      await hear(page, '粉噪声 已移除');
      await page.locator('.playButton').click();
      await hear(page, '已暂停');
      await page.locator('.masterMute').click();
      await hear(page, '已静音');
    });
  });

  test('the sound pack’s download: its start and its failure', async () => {
    await withApp({ host: MISSING_PACK }, async (page) => {
      await page.locator('.assetsBannerButton').click();
      await hear(page, '正在下载音频资源');
      await page.evaluate(() => window.__fakeHost.finishInstall('下载失败: HTTP 404'));
      await hear(page, '音频资源下载失败：下载失败: HTTP 404');
    });
  });
});

describe('keyboard only', () => {
  test('choose a category, add three sounds, change a volume, save a preset, start and cancel a timer', async () => {
    await withApp({}, async (page) => {
      const focused = () => page.evaluate(() => document.activeElement?.textContent?.trim() ?? '');
      await tabTo(page, '[role="tab"]');
      await page.keyboard.press('End');
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('ArrowUp');
      expect(await page.locator('.categoryTitleText').textContent()).toBe('噪声');

      await tabTo(page, '.soundCard');
      await page.keyboard.press('Space');
      await hear(page, '白噪声 已添加，正在播放');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Enter');
      await hear(page, '粉噪声 已添加');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Space');
      await hear(page, '棕噪声 已添加');
      expect(await page.locator('.mixerTrackName').allTextContents()).toEqual(['棕噪声', '粉噪声', '白噪声']);

      await tabTo(page, '.mixerTrack .volumeSlider');
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowRight');
      expect(await page.locator('.mixerTrackVolume').first().textContent()).toBe('37%');
      expect(await page.locator('.mixerTrack .volumeSlider').first().getAttribute('aria-valuetext')).toBe('37%');
      // Space on a slider pauses and plays the mix.
      await page.keyboard.press('Space');
      await hear(page, '已暂停');

      await tabTo(page, '.mixerSectionAction');
      await page.keyboard.press('Enter');
      // The dialog takes the focus in an effect that runs after its first paint.
      await expect.poll(() => page.evaluate(() => document.activeElement?.className)).toBe('dialogInput');
      await page.keyboard.press('Control+A');
      await page.keyboard.type('夜');
      await page.keyboard.press('Enter');
      await hear(page, '已保存预设 夜');
      // Back on the button that opened the dialog.
      expect(await focused()).toBe('保存');

      await tabTo(page, '.sleepTimerButton');
      await page.keyboard.press('Enter');
      await hear(page, '睡眠定时器已开启，15 分钟后停止');
      // The pressed button is gone; the focus is on the cancel button that took its place.
      expect(await focused()).toBe('取消定时器');
      await page.keyboard.press('Enter');
      await hear(page, '睡眠定时器已取消');
      expect(await focused()).toBe('15 分钟');
      expect(await page.locator('.sleepTimerStatus').textContent()).toBe('未开启');
    });
  });

  test('a control taken away hands the focus on: to the next row, the last row, or what stands in its place', async () => {
    await withApp({ storedState: MIX }, async (page) => {
      const focusedLabel = () =>
        page.evaluate(() => {
          const active = document.activeElement;
          return active === null || active === document.body ? 'nothing' : (active.getAttribute('aria-label') ?? active.className);
        });
      const [first, second, third] = await page.locator('.mixerTrackName').allTextContents();

      await tabTo(page, '.mixerTrackRemove');
      await page.keyboard.press('Enter');
      await hear(page, `${first} 已移除`);
      expect(await focusedLabel()).toBe(`移除 ${second}`);
      await tabTo(page, `.mixerTrackRemove[aria-label="移除 ${third}"]`);
      await page.keyboard.press('Enter');
      await hear(page, `${third} 已移除`);
      expect(await focusedLabel()).toBe(`移除 ${second}`);
      await page.keyboard.press('Enter');
      await hear(page, `${second} 已移除`);
      expect(await focusedLabel()).toBe('mixerEmpty');

      // A deleted preset's row offers its undo, and the keys go on there; an undo hands
      // them to the preset brought back, and the undo's end to what stands in its place.
      const [longName] = await page.locator('.presetName').allTextContents();
      await page.clock.install();
      await tabTo(page, '.presetDelete');
      await page.keyboard.press('Enter');
      await hear(page, `已删除预设 ${longName}`);
      expect(await focusedLabel()).toBe(`撤销删除预设 ${longName}`);
      await page.keyboard.press('Enter');
      await hear(page, `已恢复预设 ${longName}`);
      expect(await page.evaluate(() => document.activeElement?.querySelector('.presetName')?.textContent)).toBe(longName);
      await page.keyboard.press('Tab');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Enter');
      expect(await focusedLabel()).toBe('撤销删除预设 午后');
      await page.clock.runFor(8000);
      await page.waitForSelector('.presetEmpty');
      // The save button is disabled with the mix empty.
      expect(await focusedLabel()).toBe('presetEmpty');
    });
  });

  test('clearing the mix and loading a preset keep the focus in the panel', async () => {
    await withApp({ storedState: MIX }, async (page) => {
      await tabTo(page, '.presetRow:nth-child(2) .presetLoad');
      await page.keyboard.press('Enter');
      // The loaded preset stays where it was, with the focus on it.
      await page.waitForSelector('.presetRow:nth-child(2) .presetLoad[aria-current="true"]');
      expect(await page.evaluate(() => document.activeElement?.querySelector('.presetName')?.textContent)).toBe('午后');

      await tabTo(page, '.clearButton');
      await page.keyboard.press('Enter');
      await page.waitForSelector('.mixerEmpty');
      // The focus goes to the offer to bring the mix back, and from there to the mix's play button.
      expect(await page.evaluate(() => document.activeElement?.className)).toBe('mixerUndo');
      await page.keyboard.press('Enter');
      await page.waitForSelector('.playButton');
      expect(await page.evaluate(() => document.activeElement?.className)).toBe('playButton');
    });
  });
});

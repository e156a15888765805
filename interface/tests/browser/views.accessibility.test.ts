// The built interface as assistive technology meets it: an accessibility audit (axe-core)
// of every view and state a user reaches.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { launchChromium, serveDirectory, type StaticServer } from './chromium';
import { assertBuilt, DIST_DIR, openApp, stateDocument, type OpenOptions } from './viewsFixtures/openApp';

const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

let browser: Browser;
let server: StaticServer;

beforeAll(async () => {
  assertBuilt();
  server = await serveDirectory(DIST_DIR);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

async function withApp(options: OpenOptions, body: (page: Page) => Promise<void>): Promise<void> {
  const { context, page, errors } = await openApp(browser, server.url, options);
  try {
    await body(page);
    expect(errors).toEqual([]);
  } finally {
    await context.close();
  }
}

/** What axe-core finds wrong on the page as it stands: rule, impact and the elements. */
async function auditViolations(page: Page): Promise<string[]> {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: AXE_SOURCE });
  const violations = await page.evaluate(async () => {
    const { violations } = await (window as unknown as { axe: typeof import('axe-core') }).axe.run(document, {
      resultTypes: ['violations'],
    });
    return violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((node) => node.target.join(' ')).join(', ')}`);
  });
  return violations;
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

// Opens the built interface in a fresh browser context, optionally with a stored
// state (plain browser) or the fake desktop host.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { fakeHostScript, type FakeHostOptions } from './fakeHost';

/** The built interface; another build directory can be named in SONVALE_DIST. */
export const DIST_DIR = process.env.SONVALE_DIST
  ? resolve(process.env.SONVALE_DIST)
  : fileURLToPath(new URL('../../../dist', import.meta.url));

export function assertBuilt(): void {
  if (!existsSync(join(DIST_DIR, 'index.html'))) throw new Error(`No built interface in ${DIST_DIR}; run npm run build first`);
}

export interface OpenOptions {
  width?: number;
  height?: number;
  /** A StateDocument stored before the page loads: in the host's store, or else under the browser's storage key. */
  storedState?: unknown;
  /** Runs the page inside the fake desktop host. */
  host?: FakeHostOptions;
  reducedMotion?: 'reduce' | 'no-preference';
  /** A phone-like touch screen: no hover, coarse pointer. */
  touch?: boolean;
  /** The page's locale and time zone; the browser's own unless given. */
  locale?: string;
  timezoneId?: string;
  /** Shortens the living mix's durations, as a test build of the program can. */
  variationTimescale?: number;
}

export interface OpenedApp {
  context: BrowserContext;
  page: Page;
  /** Uncaught errors and rejections of the page. */
  errors: string[];
}

export async function openApp(browser: Browser, url: string, options: OpenOptions = {}): Promise<OpenedApp> {
  const context = await browser.newContext({
    viewport: { width: options.width ?? 1200, height: options.height ?? 800 },
    deviceScaleFactor: 1,
    reducedMotion: options.reducedMotion ?? 'no-preference',
    hasTouch: options.touch ?? false,
    isMobile: options.touch ?? false,
    locale: options.locale,
    timezoneId: options.timezoneId,
  });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (options.variationTimescale !== undefined) {
    await page.addInitScript(`window.__SONVALE_VARIATION_TIMESCALE__ = ${options.variationTimescale};`);
  }
  if (options.host) {
    await page.addInitScript(fakeHostScript({ storedState: options.storedState, ...options.host }));
  } else if (options.storedState !== undefined) {
    await page.addInitScript(`localStorage.setItem('sonvale.v1.state', ${JSON.stringify(JSON.stringify(options.storedState))});`);
  }
  await page.goto(url);
  await page.waitForSelector('.soundCard');
  return { context, page, errors };
}

/** A version-1 state document with these tracks (front first) and presets. */
export function stateDocument(
  mix: { trackId: string; soundId: string; volume: number }[],
  presets: { id: string; name: string; tracks: { soundId: string; volume: number }[]; createdAt: number; updatedAt: number }[] = [],
) {
  return { version: 1, globalVolume: 0.6, presets, mix };
}

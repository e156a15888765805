// One Chromium and one server of the built interface for a whole test file, and a fresh
// page of the app for each test that must end without a page error.
import { afterAll, beforeAll, expect } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, serveDirectory, type StaticServer } from '../chromium';
import { assertBuilt, DIST_DIR, openApp, type OpenOptions } from './openApp';

export type WithApp = (options: OpenOptions, body: (page: Page) => Promise<void>) => Promise<void>;

/** Registers the file's set-up and tear-down; call it at the top level of a test file. */
export function useBuiltApp(): WithApp {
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

  return async (options, body) => {
    const { context, page, errors } = await openApp(browser, server.url, options);
    try {
      await body(page);
      expect(errors).toEqual([]);
    } finally {
      await context.close();
    }
  };
}

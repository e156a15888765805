// A page in headless Chromium with the engine bundle loaded and the recorded-sound
// fixtures served from its own origin, as a plain browser would see them.
import { mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser, Page } from 'playwright-core';
import { build } from 'vite';
import { launchChromium, serveDirectory, type StaticServer } from './chromium';
import type * as EngineEntry from './engineEntry';

declare global {
  interface Window {
    SonvaleAudio: typeof EngineEntry;
  }
}

const here = dirname(fileURLToPath(import.meta.url));

export interface EnginePage {
  browser: Browser;
  server: StaticServer;
  /** A fresh page: its caches start empty. */
  open(): Promise<Page>;
  close(): Promise<void>;
}

export async function startEnginePage(): Promise<EnginePage> {
  const root = mkdtempSync(join(tmpdir(), 'sonvale-engine-'));
  await build({
    configFile: false,
    root: resolve(here, '../..'),
    logLevel: 'silent',
    build: {
      outDir: root,
      emptyOutDir: false,
      minify: false,
      lib: { entry: join(here, 'engineEntry.ts'), name: 'SonvaleAudio', formats: ['iife'], fileName: () => 'engine.js' },
      rollupOptions: { output: { inlineDynamicImports: true } },
    },
  });
  writeFileSync(join(root, 'index.html'), '<!doctype html><meta charset="utf-8"><script src="engine.js"></script>');
  symlinkSync(resolve(here, '../fixtures/sounds'), join(root, 'sounds'));
  const server = await serveDirectory(root);
  const browser = await launchChromium();
  return {
    browser,
    server,
    async open() {
      const page = await browser.newPage();
      await page.goto(server.url);
      await page.waitForFunction(() => typeof window.SonvaleAudio !== 'undefined');
      return page;
    },
    async close() {
      await browser.close();
      await server.close();
      rmSync(root, { recursive: true, force: true });
    },
  };
}

// The shipped sound library as Chromium's MP3 decoder gives it to the engine (it stands in
// for the Windows web engine's): each rendered recording decodes to exactly its loop's
// length, and its end leads into its start with no step a listener could hear as a click.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { ENGINE_SAMPLE_RATE } from '../../src/audio';
import { launchChromium, serveDirectory, type StaticServer } from './chromium';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const library = join(repo, 'build', 'sound-library');

interface Rendered {
  path: string;
  seconds: number;
}

/** The recordings rendered from recipes (the rest of the library are placeholders). */
function renderedRecordings(): Rendered[] {
  const keys = join(library, 'keys');
  const found: Rendered[] = [];
  const walk = (folder: string) => {
    for (const name of readdirSync(folder)) {
      const path = join(folder, name);
      if (statSync(path).isDirectory()) walk(path);
      else if (name.endsWith('.mp3.json')) {
        const figures = JSON.parse(readFileSync(path, 'utf8'));
        if (!figures.placeholder) found.push({ path: relative(keys, path).replace(/\.json$/, ''), seconds: figures.seconds });
      }
    }
  };
  walk(keys);
  return found.sort((a, b) => a.path.localeCompare(b.path));
}

let browser: Browser;
let server: StaticServer;
let recordings: Rendered[] = [];

beforeAll(async () => {
  // Rendering is cached by recipe: after the build's render this only checks.
  execFileSync(join(repo, 'tools', 'sound-design', 'sound-design'), ['render', '--quiet'], { stdio: 'inherit' });
  recordings = renderedRecordings();
  server = await serveDirectory(join(library, 'sounds'));
  browser = await launchChromium();
}, 600_000);
afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe('the rendered library decoded by Chromium', () => {
  it('holds rendered recordings', () => {
    expect(recordings.length).toBeGreaterThan(0);
  });

  // The engine's context runs at the library's rate whatever the device's, so a loop is
  // never resampled alone (a resampler sees silence past both ends, and rounds the wrap).
  {
    const rate = ENGINE_SAMPLE_RATE;
    it(`decodes each recording to its loop's length, seamless at the wrap, at ${rate} Hz`, async () => {
      const page = await browser.newPage();
      await page.goto(server.url + 'silence.wav');
      for (const { path, seconds } of recordings) {
        const found = await page.evaluate(
          async ({ url, rate }) => {
            const bytes = await (await fetch(url)).arrayBuffer();
            const buffer = await new OfflineAudioContext(2, 1, rate).decodeAudioData(bytes);
            const span = Math.round(0.05 * rate);
            let seam = 0;
            let nearby = 0;
            for (let c = 0; c < buffer.numberOfChannels; c++) {
              const x = buffer.getChannelData(c);
              const n = x.length;
              seam = Math.max(seam, Math.abs(x[0] - x[n - 1]));
              let largest = 0;
              for (let i = 1; i < span; i++) largest = Math.max(largest, Math.abs(x[i] - x[i - 1]), Math.abs(x[n - i] - x[n - i - 1]));
              nearby = Math.max(nearby, largest);
            }
            return { length: buffer.length, channels: buffer.numberOfChannels, seam, nearby };
          },
          { url: server.url + path, rate },
        );
        expect(found.channels, path).toBe(2);
        expect(found.length, path).toBe(seconds * rate);
        expect(found.seam, path).toBeLessThanOrEqual(found.nearby);
      }
      await page.close();
    }, 300_000);
  }
});

#!/usr/bin/env node
// Benchmark of the interface's audio engine in headless Chromium, with real audio:
//   1. time to add the first recorded track (fetch + decode of a 60-second MP3),
//   2. memory held per decoded minute of audio,
//   3. the audio rendering thread's CPU share while 10 recorded tracks play.
//
// Run from the repository root after `npm ci` in interface/:
//   node bench/interface-engine.mjs [--runs N] [--seconds S]
// Needs chromium, sox and lame. Prints figures; asserts nothing.

import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, copyFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { cpus, loadavg, tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const here = dirname(fileURLToPath(import.meta.url));
const interfaceDir = resolve(here, '../interface');
const requireFromInterface = createRequire(join(interfaceDir, 'package.json'));
const load = (name) => import(pathToFileURL(requireFromInterface.resolve(name)).href);
const playwright = await load('playwright-core');
const { chromium } = playwright.chromium ? playwright : playwright.default;
const { build } = await load('vite');

const { values: options } = parseArgs({
  options: {
    runs: { type: 'string', default: '5' },
    seconds: { type: 'string', default: '10' },
  },
});
const RUNS = Number(options.runs);
const PLAY_SECONDS = Number(options.seconds);
const CHROMIUM = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';

/** The ten recordings the mix uses: the first ten file entries of the catalogue. */
const TRACKS = [
  ['nature_river', 'nature/river.mp3'],
  ['nature_waves', 'nature/waves.mp3'],
  ['nature_fireplace', 'nature/campfire.mp3'],
  ['nature_wind', 'nature/wind.mp3'],
  ['nature_howling_wind', 'nature/howling-wind.mp3'],
  ['nature_wind_in_trees', 'nature/wind-in-trees.mp3'],
  ['nature_droplets', 'nature/droplets.mp3'],
  ['nature_jungle', 'nature/jungle.mp3'],
  ['nature_waterfall', 'nature/waterfall.mp3'],
  ['nature_walk_on_gravel', 'nature/walk-on-gravel.mp3'],
];

const root = mkdtempSync(join(tmpdir(), 'sonvale-bench-'));
try {
  await main();
} finally {
  rmSync(root, { recursive: true, force: true });
}

async function main() {
  console.log('Preparing: a 60 s stereo 44.1 kHz 128 kbit/s MP3 (sox + lame), the engine bundle (vite)...');
  const minute = join(root, 'minute.mp3');
  execFileSync('sox', ['-n', '-r', '44100', '-c', '2', '-b', '16', join(root, 'minute.wav'), 'synth', '60', 'pinknoise', 'vol', '0.3']);
  execFileSync('lame', ['--quiet', '-b', '128', join(root, 'minute.wav'), minute]);
  rmSync(join(root, 'minute.wav'));
  for (const [, path] of TRACKS) {
    mkdirSync(dirname(join(root, 'sounds', path)), { recursive: true });
    copyFileSync(minute, join(root, 'sounds', path));
  }
  const mp3Bytes = statSync(minute).size;

  await build({
    configFile: false,
    root: interfaceDir,
    logLevel: 'silent',
    build: {
      outDir: root,
      emptyOutDir: false,
      lib: { entry: join(interfaceDir, 'src/audio/index.ts'), name: 'SonvaleAudio', formats: ['iife'], fileName: () => 'engine.js' },
      rollupOptions: { output: { inlineDynamicImports: true } },
    },
  });
  // The catalogue travels in the bundle through the engine's types only, so hand the page
  // the ten entries it plays.
  const sounds = TRACKS.map(([id, path]) => ({
    id,
    name: id,
    category: 'Nature',
    source: { kind: 'file', path: `/sounds/${path}` },
    defaultVolume: 0.18,
  }));
  writeFileSync(
    join(root, 'index.html'),
    `<!doctype html><meta charset="utf-8"><script src="engine.js"></script><script>window.BENCH_SOUNDS = ${JSON.stringify(sounds)};</script>`,
  );

  const server = await serve(root);
  try {
    await firstTrackTime(server.url);
    await memoryPerMinute(server.url);
    await audioThreadShare(server.url);
  } finally {
    await server.close();
  }
  console.log(`MP3 ${(mp3Bytes / 1024).toFixed(0)} KiB per file`);
}

/** Runs `measure` in a browser of its own, so the page's renderer is the only one with audio. */
async function inBrowser(url, measure) {
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    return await measure(browser, () => openPage(browser, url));
  } finally {
    await browser.close();
  }
}

async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => typeof window.SonvaleAudio !== 'undefined');
  return page;
}

async function firstTrackTime(url) {
  const ready = [];
  const add = [];
  const fetched = [];
  const decoded = [];
  const version = await inBrowser(url, async (browser, open) => {
    for (let run = 0; run < RUNS; run++) {
      // A fresh page each run: empty byte and decode caches, and the server forbids HTTP caching.
      const page = await open();
      const timing = await page.evaluate(async () => {
        const engine = new window.SonvaleAudio.AudioEngine(window.BENCH_SOUNDS);
        const t0 = performance.now();
        await engine.ensureReady();
        const t1 = performance.now();
        await engine.addTrack('nature_river');
        const t2 = performance.now();
        // The same work split in two, on another copy of the file.
        const bytes = await (await fetch('/sounds/nature/waves.mp3')).arrayBuffer();
        const t3 = performance.now();
        await engine.context.decodeAudioData(bytes);
        const t4 = performance.now();
        await engine.dispose();
        return { ready: t1 - t0, add: t2 - t1, fetch: t3 - t2, decode: t4 - t3 };
      });
      ready.push(timing.ready);
      add.push(timing.add);
      fetched.push(timing.fetch);
      decoded.push(timing.decode);
      await page.close();
    }
    return browser.version();
  });
  console.log(`Chromium ${version}; load average ${loadavg().map((l) => l.toFixed(1)).join(' ')} on ${cpus().length} cores\n`);
  console.log(`1. First recorded track (60 s MP3: fetch + decode), over ${RUNS} fresh pages`);
  console.log(`   addTrack:     median ${median(add).toFixed(1)} ms  (min ${Math.min(...add).toFixed(1)}, max ${Math.max(...add).toFixed(1)})`);
  console.log(`   of which fetch ${median(fetched).toFixed(1)} ms, decode ${median(decoded).toFixed(1)} ms (medians, measured apart on a copy)`);
  console.log(`   ensureReady:  median ${median(ready).toFixed(1)} ms  (creating and resuming the context, before it)\n`);
}

async function memoryPerMinute(url) {
  await inBrowser(url, async (browser, open) => {
    const page = await open();
    const cdp = await page.context().newCDPSession(page);
    const settle = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      await page.evaluate(() => new Promise((r) => setTimeout(r, 500)));
      await cdp.send('HeapProfiler.collectGarbage');
    };
    // Two contexts exist before anything is measured. The first decode fills the byte
    // cache; the second decodes the same bytes again, so what it adds is decoded audio.
    await page.evaluate(async () => {
      const { AudioEngine } = window.SonvaleAudio;
      window.benchEngines = [new AudioEngine(window.BENCH_SOUNDS), new AudioEngine(window.BENCH_SOUNDS)];
      for (const engine of window.benchEngines) await engine.ensureReady();
      window.held = [];
    });
    const pid = await rendererOf(browser);
    const decodeAll = (index) =>
      page.evaluate(async (index) => {
        const kit = window.SonvaleAudio;
        const context = window.benchEngines[index].context;
        const buffers = [];
        for (const sound of window.BENCH_SOUNDS) buffers.push(await kit.loadAudioBuffer(context, sound.source.path));
        window.held.push(...buffers);
        return { minutes: buffers.reduce((s, b) => s + b.duration, 0) / 60, rate: buffers[0].sampleRate, channels: buffers[0].numberOfChannels };
      }, index);
    await decodeAll(0);
    await settle();
    const before = memoryOf(pid);
    const decoded = await decodeAll(1);
    await settle();
    const after = memoryOf(pid);
    const expected = decoded.rate * decoded.channels * 4 * 60;
    console.log(`2. Memory held per decoded minute (${decoded.minutes.toFixed(1)} min decoded and held, ${decoded.channels} ch at ${decoded.rate} Hz)`);
    console.log(`   renderer RSS: ${mib((after.rss - before.rss) / decoded.minutes)} per minute`);
    if (after.pss !== null) console.log(`   renderer PSS: ${mib((after.pss - before.pss) / decoded.minutes)} per minute`);
    console.log(`   float32 samples alone: ${mib(expected)} per minute\n`);
  });
}

async function audioThreadShare(url) {
  await inBrowser(url, async (browser, open) => {
    const page = await open();
    await page.evaluate(async () => {
      window.benchEngine = new window.SonvaleAudio.AudioEngine(window.BENCH_SOUNDS);
      await window.benchEngine.ensureReady();
    });
    const pid = await rendererOf(browser);
    const thread = audioThread(pid);
    const share = async () => {
      const start = threadCpuNs(pid, thread);
      const t0 = process.hrtime.bigint();
      await new Promise((r) => setTimeout(r, PLAY_SECONDS * 1000));
      return Number(threadCpuNs(pid, thread) - start) / Number(process.hrtime.bigint() - t0);
    };
    const idle = await share();
    const tracks = await page.evaluate(async () => {
      const engine = window.benchEngine;
      for (const sound of window.BENCH_SOUNDS) await engine.addTrack(sound.id, { trackId: sound.id });
      await engine.setPlaying(true);
      return window.BENCH_SOUNDS.filter((sound) => engine.hasTrack(sound.id)).length;
    });
    const busy = await share();
    const context = await page.evaluate(() => ({ state: window.benchEngine.context.state, latency: window.benchEngine.context.baseLatency }));
    console.log(`3. Audio rendering thread (${thread.name}) CPU share over ${PLAY_SECONDS} s; context ${context.state}, base latency ${(context.latency * 1000).toFixed(1)} ms`);
    console.log(`   running, no tracks:   ${(idle * 100).toFixed(2)} % of one core`);
    console.log(`   ${tracks} recorded tracks:   ${(busy * 100).toFixed(2)} % of one core\n`);
  });
}

// ---- Processes and threads -------------------------------------------------------------

/** The renderer that renders audio: the only one with an audio output thread in its browser. */
async function rendererOf(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  const renderer = processInfo.find(({ id, type }) => type === 'renderer' && audioThread(id));
  if (!renderer) throw new Error('no renderer with an audio output thread');
  return renderer.id;
}

function audioThread(pid) {
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    const name = readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim();
    if (name.startsWith('AudioOutputDevi')) return { tid, name: 'AudioOutputDevice' };
  }
  return null;
}

function threadCpuNs(pid, thread) {
  // schedstat's first field is the time the thread ran, in nanoseconds.
  return BigInt(readFileSync(`/proc/${pid}/task/${thread.tid}/schedstat`, 'utf8').split(' ')[0]);
}

function memoryOf(pid) {
  const rss = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) * 1024;
  let pss = null;
  try {
    pss = Number(/Pss:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]) * 1024;
  } catch {
    // smaps_rollup is missing on old kernels.
  }
  return { rss, pss };
}

// ---- Helpers ------------------------------------------------------------------------------

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function mib(bytes) {
  return `${(bytes / 1024 / 1024).toFixed(1)} MiB`;
}

async function serve(dir) {
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mp3': 'audio/mpeg' };
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    const file = normalize(join(dir, path === '/' ? 'index.html' : path));
    if (!file.startsWith(dir + sep)) return void res.writeHead(403).end();
    try {
      const body = readFileSync(file);
      res.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((ok) => server.close(() => ok())),
  };
}

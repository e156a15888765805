// Long recordings benchmark: what ten real-length recordings (bench/real-length-library.mjs:
// 60-90 s, stereo, 48 kHz) cost while they play, in the real program and beside its anchor,
// in one run on a private desktop (Xvfb, D-Bus, PulseAudio with a null sink):
//   - the program: its tree's memory over its own idle with the ten nature sounds playing,
//     and its CPU share (the "噪声" category shown, so no card glows);
//   - the anchor: the web engine's empty window (bench/empty-window) with the program's
//     engine settings, loading a page that plays the same ten files into one audio
//     context (each through a gain into a master gain), over the same page silent:
//       stream   ten media elements streaming them from a loopback HTTP server through
//                MediaElementAudioSourceNodes (what a streaming engine costs),
//       blob     ten media elements playing Blob URLs of the fetched bytes,
//       decoded  each decoded whole into an AudioBuffer, looping (the engine before it
//                decoded long recordings a segment at a time).
// Memory is the tree's PSS (and the web process's anonymous memory) --settle seconds after
// the change; the program's and the anchors' increases are printed side by side, with
// the program's as a ratio of the streaming anchor's. The runs take turns (--runs, the
// median is printed) so a change in the machine's load reaches all alike.
// --before BINARY measures another build of the program in the same turns (for instance
// one from before a change to the engine), printed beside this one.
//
//   e2e/with-desktop node bench/long-loops.mjs [--runs 3] [--settle 15] [--cpu 20] [--before BINARY] [--build DIR]
// --build: the configured build folder to build the empty window in (default: the program's).
// SONVALE_BINARY names the program (a build with automation allowed; default build/test/sonvale).
import { execFileSync, spawn } from 'node:child_process';
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, join, normalize, resolve, sep } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { mib, treeCpuSeconds, treeMemory, webContentAnonymous } from '../e2e/lib/processes.mjs';
import { realLengthLibrary } from './real-length-library.mjs';
import { unpackLibrary } from './simulated-use.mjs';

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '..');
process.env.SONVALE_BINARY ??= join(REPO, 'build', 'test', 'sonvale');
const { dataDirOf, homeEnv, makeHome } = await import('../e2e/lib/app.mjs');
const { launchProgram } = await import('../e2e/lib/program.mjs');
const { WindowPage } = await import('../e2e/lib/window-page.mjs');

const { values: options } = parseArgs({
  options: {
    runs: { type: 'string', default: '3' },
    settle: { type: 'string', default: '15' },
    cpu: { type: 'string', default: '20' },
    before: { type: 'string', default: '' },
    build: { type: 'string', default: '' },
    env: { type: 'string', default: '' },
    'program-only': { type: 'boolean', default: false },
  },
});
// --env NAME=VALUE,...: extra environment for the program alone (to try a setting before
// building it in); --program-only skips the anchors (a quick look, no ratios).
const PROGRAM_ENV = Object.fromEntries(options.env.split(',').filter(Boolean).map((pair) => pair.split('=')));
// The build folder the empty window is built in: the program's, unless given.
const BUILD = options.build || dirname(process.env.SONVALE_BINARY);
const RUNS = Number(options.runs);
const SETTLE_MS = Number(options.settle) * 1000;
const CPU_MS = Number(options.cpu) * 1000;

const TEN_NATURE = ['溪流', '海浪', '篝火', '微风', '呼啸的风', '林间风声', '水滴', '丛林', '瀑布', '踩碎石'];
const TEN_FILES = ['river', 'waves', 'campfire', 'wind', 'howling-wind', 'wind-in-trees', 'droplets', 'jungle', 'waterfall', 'walk-on-gravel']
  .map((name) => `sounds/nature/${name}.mp3`);
const MODES = ['stream', 'blob', 'decoded'];

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const library = await realLengthLibrary();

// The anchor's page: plays the ten files as `mode` says, then reports to /ready.
const ANCHOR_PAGE = `<!doctype html><meta charset="utf-8"><title>anchor</title><script>
(async () => {
  const mode = new URLSearchParams(location.search).get('mode');
  const files = ${JSON.stringify(TEN_FILES)};
  const report = (what) => fetch('/ready?' + what, { method: 'POST' });
  try {
    if (mode === 'silent') return void report('silent');
    const context = new AudioContext({ sampleRate: 48000 });
    const master = context.createGain();
    master.gain.value = 0.6;
    master.connect(context.destination);
    window.keep = [];
    for (const file of files) {
      const gain = context.createGain();
      gain.gain.value = 0.5;
      gain.connect(master);
      if (mode === 'decoded') {
        const source = context.createBufferSource();
        source.buffer = await context.decodeAudioData(await (await fetch('/' + file)).arrayBuffer());
        source.loop = true;
        source.connect(gain);
        source.start();
        window.keep.push(source);
      } else {
        const element = new Audio();
        element.loop = true;
        element.src = mode === 'blob' ? URL.createObjectURL(new Blob([await (await fetch('/' + file)).arrayBuffer()], { type: 'audio/mpeg' })) : '/' + file;
        context.createMediaElementSource(element).connect(gain);
        await element.play();
        window.keep.push(element);
      }
    }
    await context.resume();
    report(mode + '&' + context.state);
  } catch (error) {
    report('failed&' + encodeURIComponent(String(error)));
  }
})();
</script>`;

/** Serves the page, the library's files (with byte ranges, as media elements ask) and /ready. */
async function startServer() {
  const waiting = new Map();
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    if (url.pathname === '/anchor.html') return void response.writeHead(200, { 'Content-Type': 'text/html' }).end(ANCHOR_PAGE);
    if (url.pathname === '/ready') {
      response.writeHead(204).end();
      const answer = url.search.slice(1);
      for (const [mode, ok] of waiting) if (answer.startsWith(mode) || answer.startsWith('failed')) ok(answer);
      return;
    }
    const file = normalize(join(library, decodeURIComponent(url.pathname)));
    if (!file.startsWith(library + sep) || !existsSync(file)) return void response.writeHead(404).end();
    const size = statSync(file).size;
    const range = /^bytes=(\d*)-(\d*)$/.exec(request.headers.range ?? '');
    const start = range && range[1] ? Number(range[1]) : 0;
    const end = range && range[2] ? Math.min(Number(range[2]), size - 1) : size - 1;
    const headers = { 'Content-Type': 'audio/mpeg', 'Accept-Ranges': 'bytes', 'Content-Length': end - start + 1 };
    if (range) headers['Content-Range'] = `bytes ${start}-${end}/${size}`;
    response.writeHead(range ? 206 : 200, headers);
    createReadStream(file, { start, end }).pipe(response);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    url: `http://127.0.0.1:${server.address().port}/anchor.html`,
    ready: (mode) => new Promise((ok) => waiting.set(mode, (answer) => (waiting.delete(mode), ok(answer)))),
    close: () => new Promise((ok) => server.close(ok)),
  };
}

function anchorBinary() {
  execFileSync('cmake', ['--build', BUILD, '--target', 'empty_window'], { stdio: ['ignore', 'ignore', 'inherit'] });
  return join(BUILD, 'bench', 'empty-window', 'empty_window');
}

/** CPU share of the tree over `ms`, in per cent of one core. */
async function cpuShare(pid, ms) {
  const before = treeCpuSeconds(pid);
  const start = Date.now();
  await sleep(ms);
  return ((treeCpuSeconds(pid) - before) / ((Date.now() - start) / 1000)) * 100;
}

const memory = (pid) => ({ ...treeMemory(pid), webAnon: webContentAnonymous(pid) });

/** The empty window with the page in `mode`: its memory once it plays, and its CPU share. */
async function anchorRun(binary, server, mode) {
  const ready = server.ready(mode);
  const child = spawn(binary, ['--url', `${server.url}?mode=${mode}`], { env: { ...process.env, ...homeEnv(makeHome()) }, stdio: ['ignore', 'pipe', 'inherit'] });
  createInterface({ input: child.stdout }).on('line', () => {});
  const exited = new Promise((ok) => child.once('exit', ok));
  try {
    const answer = await Promise.race([ready, sleep(60_000).then(() => 'no answer')]);
    // A way of playing this engine refuses is reported, not measured.
    if (answer !== 'silent' && answer !== `${mode}&running`) return { failed: decodeURIComponent(answer) };
    await sleep(SETTLE_MS);
    return { ...memory(child.pid), cpu: await cpuShare(child.pid, CPU_MS) };
  } finally {
    child.kill('SIGTERM');
    await exited;
  }
}

/** The program idle, then with the ten nature sounds playing. */
async function programRun(binary) {
  const home = makeHome();
  unpackLibrary(dataDirOf(home));
  const program = await launchProgram({ home, binary, env: PROGRAM_ENV });
  try {
    const page = new WindowPage(program.session);
    await sleep(SETTLE_MS);
    const idle = { ...memory(program.pid), cpu: await cpuShare(program.pid, CPU_MS) };
    await page.selectCategory('自然');
    for (const name of TEN_NATURE) {
      await page.clickSound(name);
      await page.waitFor((view) => view.tracks.some((track) => track.name === name), { timeout: 20_000, what: name });
    }
    await page.waitFor((view) => view.playButton === '暂停', { what: 'the mix to play' });
    await page.selectCategory('噪声'); // no glowing card on screen
    await sleep(SETTLE_MS);
    const ten = { ...memory(program.pid), cpu: await cpuShare(program.pid, CPU_MS) };
    return { idle, ten };
  } finally {
    await program.stop();
  }
}

const server = await startServer();
const anchor = anchorBinary();
const programs = { program: process.env.SONVALE_BINARY, ...(options.before ? { before: options.before } : {}) };
const results = { silent: [], ...Object.fromEntries(MODES.map((mode) => [mode, []])), ...Object.fromEntries(Object.keys(programs).map((name) => [name, []])) };
try {
  for (let run = 0; run < RUNS; run++) {
    process.stderr.write(`run ${run + 1} of ${RUNS}: the empty window silent, ${MODES.join(', ')}; ${Object.keys(programs).join(', ')}\n`);
    if (!options['program-only']) for (const mode of ['silent', ...MODES]) results[mode].push(await anchorRun(anchor, server, mode));
    for (const [name, binary] of Object.entries(programs)) results[name].push(await programRun(binary));
  }
} finally {
  await server.close();
}

// Every figure is the median over the runs of the increase over its own idle.
const over = (runs, read) => median(runs.map(read));
const anchorOver = (mode, key) => over(results[mode].map((r, i) => [r, results.silent[i]]), ([r, s]) => r[key] - s[key]);
const programOver = (name, key) => over(results[name], (r) => r.ten[key] - r.idle[key]);
const signed = (bytes) => `${bytes >= 0 ? '+' : ''}${mib(bytes)} MiB`;
const streamPss = options['program-only'] ? NaN : anchorOver('stream', 'pss');
const rows = [['ten recordings playing, over idle', 'PSS', 'RSS', 'web process anonymous', 'PSS ÷ streaming anchor\'s', 'CPU (idle → ten)']];
const cpuText = (idle, ten) => `${idle.toFixed(1)} → ${ten.toFixed(1)} % of a core (${ten - idle >= 0 ? '+' : ''}${(ten - idle).toFixed(1)})`;
for (const name of Object.keys(programs)) {
  const pss = programOver(name, 'pss');
  rows.push([name === 'program' ? 'Sonvale' : `Sonvale (${options.before})`, signed(pss), signed(programOver(name, 'rss')), signed(programOver(name, 'webAnon')),
    `${(pss / streamPss).toFixed(2)} ×`, cpuText(median(results[name].map((r) => r.idle.cpu)), median(results[name].map((r) => r.ten.cpu)))]);
}
const ANCHOR_LABELS = { stream: 'empty window: ten media elements streaming (anchor)', blob: 'empty window: ten media elements on Blob URLs', decoded: 'empty window: ten decoded whole into AudioBuffers' };
for (const mode of options['program-only'] ? [] : MODES) {
  const failed = results[mode].find((r) => r.failed);
  if (failed) {
    rows.push([ANCHOR_LABELS[mode], `does not play here: ${failed.failed}`, '', '', '', '']);
    continue;
  }
  const pss = anchorOver(mode, 'pss');
  rows.push([ANCHOR_LABELS[mode], signed(pss), signed(anchorOver(mode, 'rss')), signed(anchorOver(mode, 'webAnon')), `${(pss / streamPss).toFixed(2)} ×`,
    cpuText(median(results.silent.map((r) => r.cpu)), median(results[mode].map((r) => r.cpu)))]);
}
const widths = rows[0].map((_, column) => Math.max(...rows.map((row) => row[column].length)));
console.log('\nTen real-length recordings (60-90 s, stereo, 48 kHz) playing');
for (const row of rows) console.log(row.map((cell, column) => cell.padEnd(widths[column])).join(' | ').trimEnd());
console.log(`(median of ${RUNS} runs; memory read ${SETTLE_MS / 1000} s after each change, CPU over ${CPU_MS / 1000} s; ` +
  `idle: the program before any sound, the empty window with the page silent at ${mib(median(results.silent.map((r) => r.pss)))} MiB PSS)`);

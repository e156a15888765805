// Whole-program benchmark: the real program on a private desktop (Xvfb, D-Bus with a
// tray host, PulseAudio with a null sink), measured from outside through /proc, beside
// its anchor: the web engine alone in an empty window (bench/empty-window, built into the
// test build on demand) started with the same engine settings in the same run.
// Prints the program's figures beside the empty window's and their ratios:
//   - cold start (a new process) to the first paint of the ten categories (the empty
//     window: to its load finishing), and to the page's navigation start (the host's share),
//   - memory (RSS and PSS) of the whole process tree (host + web engine processes) and
//     the web process's anonymous memory: at idle (and the CPU share at idle), with a
//     5-sound mix playing, and with the same mix after a simulated hour of use,
//   - the process tree's CPU share while the sleep timer counts down in an idle window,
//     and while 10 tracks play with their cards' breathing glow on screen, steady and
//     varying.
// The empty window runs three times: with the engine settings the program is built with,
// with the engine's own defaults, and with the program's settings showing the program's
// first view as a static page (the built document, which holds the first view drawn at
// build time, with its style sheet and fonts inlined and no script): what the engine
// itself needs to draw and hold that view. The cold starts of the four take turns, run
// by run, so a change in the machine's load reaches them alike.
//
// The simulated hour is compressed: --ops operations (default 3600, one per second of
// an hour) driven through the window's own controls as fast as the program takes them:
// adding and removing sounds across the categories, moving track sliders, pausing and
// playing, saving, loading and deleting presets (each load rebuilds the audio engine),
// and after every 60 operations a real audio-device change (a sink is added to and
// removed from the sound server, which makes the engine rebuild). Memory is then read
// with the first 5-sound mix playing again, once as it is and once more after a device
// change has given it a fresh engine (which lets go of the sounds decoded before).
// Each of the ten tracks' CPU shares in sight and closed to the tray is read in turns,
// --rounds times: with the ten steady, and with all ten swelling and ebbing ("起伏", their
// level marks moving in the panel), so the living mix's cost shows beside the steady
// mix's with the machine's changing load reaching both alike; the threads whose share
// differs most between the two are named beside it.
// CPU is also read with the 10 tracks playing while no glowing card is on screen, while
// another window covers the glowing cards' window, and while the window is closed to the
// tray, and then, still closed and with the mix cleared,
// with the same ten recordings on a bare audio context in the page: the web engine's own
// cost of playing them.
//
// Recordings are real-length (bench/real-length-library.mjs: the sound designer's renders
// where there are some, 60 s stereo 48 kHz stand-ins made with sox and lame for the rest,
// made once into build/bench-library), copied into each run's data directory. What ten of
// them cost beside a streaming engine is bench/long-loops.mjs's part.
//
//   e2e/with-desktop node bench/whole-app.mjs [--runs 5] [--ops 3600] [--settle 10] [--cpu 20]
//     [--rounds 3] [--only ten] [--env NAME=VALUE,...]
// --settle: seconds before memory is read; --cpu: seconds each CPU share is read over;
// --rounds: turns of steady and varying; --only ten: only the ten tracks' CPU shares;
// --env: extra environment for both programs (e.g. WEBKIT_DISABLE_COMPOSITING_MODE=1).
// SONVALE_BINARY names the program (a build with automation allowed; default build/test/sonvale).
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { mib, threadCpuSeconds, treeCpuSeconds, treeMemory, webContentAnonymous } from '../e2e/lib/processes.mjs';
import { deviceChange, FIVE, runOperations, unpackLibrary } from './simulated-use.mjs';

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const TEST_BUILD = join(REPO, 'build', 'test');
process.env.SONVALE_BINARY ??= join(TEST_BUILD, 'sonvale');
// The end-to-end helpers read SONVALE_BINARY as they load: import them only now.
const { closeWindow, coverScreen, dataDirOf, findWindow, homeEnv, makeHome } = await import('../e2e/lib/app.mjs');
const { launchProgram } = await import('../e2e/lib/program.mjs');
const { WindowPage } = await import('../e2e/lib/window-page.mjs');
const { TrayMenu } = await import('../e2e/lib/tray-menu.mjs');

const { values: options } = parseArgs({
  options: {
    runs: { type: 'string', default: '5' },
    ops: { type: 'string', default: '3600' },
    env: { type: 'string', default: '' },
    settle: { type: 'string', default: '10' },
    cpu: { type: 'string', default: '20' },
    rounds: { type: 'string', default: '3' },
    only: { type: 'string', default: '' },
  },
});
const RUNS = Number(options.runs);
const OPS = Number(options.ops);
const SETTLE_MS = Number(options.settle) * 1000;
const CPU_MS = Number(options.cpu) * 1000;
const ROUNDS = Number(options.rounds);
const TEN_ONLY = options.only === 'ten';
// Extra environment for both programs, e.g. --env WEBKIT_DISABLE_COMPOSITING_MODE=1.
const ENV = Object.fromEntries(options.env.split(',').filter(Boolean).map((pair) => pair.split('=')));

const TEN_NATURE = ['溪流', '海浪', '篝火', '微风', '呼啸的风', '林间风声', '水滴', '丛林', '瀑布', '踩碎石'];
// The same ten recordings' files, for the web engine's own cost of playing them.
const TEN_NATURE_FILES = ['river', 'waves', 'campfire', 'wind', 'howling-wind', 'wind-in-trees', 'droplets', 'jungle', 'waterfall', 'walk-on-gravel']
  .map((name) => `sounds/nature/${name}.mp3`);

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const signed = (bytes) => (bytes >= 0 ? '+' : '') + mib(bytes);

/** A fresh home whose data directory already holds the sound library. */
function homeWithLibrary() {
  const home = makeHome();
  unpackLibrary(dataDirOf(home));
  return home;
}

/** Memory of the whole tree, plus the anonymous memory of the web content process(es). */
function memory(pid) {
  return { ...treeMemory(pid), webAnon: webContentAnonymous(pid) };
}

/** The anchor (bench/empty-window), built into the test build on demand. */
function anchorBinary() {
  if (!existsSync(join(TEST_BUILD, 'CMakeCache.txt'))) throw new Error('no test build: run scripts/build test first');
  execFileSync('cmake', ['--build', TEST_BUILD, '--target', 'empty_window'], { stdio: ['ignore', 'ignore', 'inherit'] });
  return join(TEST_BUILD, 'bench', 'empty-window', 'empty_window');
}

/** Starts the empty window; resolves once its load has finished, with the time that took. */
async function startAnchor(binary, env, args = []) {
  const startedAt = Date.now();
  const child = spawn(binary, args, { env: { ...process.env, ...homeEnv(makeHome()), ...env }, stdio: ['ignore', 'pipe', 'inherit'] });
  const exited = new Promise((ok) => child.once('exit', ok));
  const loaded = await new Promise((ok, fail) => {
    createInterface({ input: child.stdout }).on('line', (line) => {
      const match = line.match(/^loaded (\d+)$/);
      if (match) ok(Number(match[1]));
    });
    child.once('exit', (code) => fail(new Error(`the empty window ended (${code}) before its load finished`)));
  });
  return {
    pid: child.pid,
    loadMs: loaded - startedAt,
    async stop() {
      child.kill('SIGTERM');
      await exited;
    },
  };
}

/** The anchor's idle memory and CPU, in one more start. */
async function anchorIdle(binary, env, args = []) {
  const anchor = await startAnchor(binary, env, args);
  try {
    await sleep(SETTLE_MS);
    const idle = memory(anchor.pid);
    return { idle, cpuIdle: await cpuShare(anchor.pid, CPU_MS) };
  } finally {
    await anchor.stop();
  }
}

async function startedProgram(env, home = homeWithLibrary()) {
  const program = await launchProgram({ home, env });
  // A batch of simulated use may take minutes on a loaded machine.
  await program.session.command('POST', '/timeouts', { script: 600_000 });
  return { program, page: new WindowPage(program.session) };
}

/**
 * Time from spawning the process to the first paint, with the ten categories drawn, and
 * to the page's navigation start (the host's share of it).
 */
async function programColdStart(env) {
  const { program } = await startedProgram(env);
  try {
    const [navigation, painted] = await program.session.waitFor(`
      const entry = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
      return entry ? [performance.timeOrigin, performance.timeOrigin + entry.startTime] : null;`);
    const categories = await program.session.execute(`return document.querySelectorAll('.categoryButton').length;`);
    if (categories !== 10) throw new Error(`${categories} categories drawn`);
    return { start: painted - program.startedAt, navigation: navigation - program.startedAt };
  } finally {
    await program.stop();
  }
}

/**
 * Cold starts of the program and of each anchor (to load finished), taking turns so a
 * change in the machine's load reaches them all alike.
 */
async function coldStarts(anchor, anchors) {
  const starts = { program: [], navigations: [] };
  for (const name of Object.keys(anchors)) starts[name] = [];
  for (let run = 0; run < RUNS; run++) {
    for (const [name, args] of Object.entries(anchors)) {
      const started = await startAnchor(anchor, ENV, args);
      starts[name].push(started.loadMs);
      await started.stop();
    }
    const { start, navigation } = await programColdStart(ENV);
    starts.program.push(start);
    starts.navigations.push(navigation);
  }
  return starts;
}

/**
 * The program's first view as one static page for the empty window: the built document
 * (the first view is drawn into it at build time) without its script and links, with the
 * style sheet and the bundled fonts inlined. Returns the file.
 */
function firstViewPage() {
  const dist = join(TEST_BUILD, 'interface-dist');
  const document = readFileSync(join(dist, 'index.html'), 'utf8');
  const sheet = document.match(/href="\/(assets\/[^"]+\.css)"/)[1];
  const css = readFileSync(join(dist, sheet), 'utf8').replace(/url\(\/(assets\/[^)]+\.woff2)\)/g,
    (_, font) => `url(data:font/woff2;base64,${readFileSync(join(dist, font)).toString('base64')})`);
  const file = join(TEST_BUILD, 'bench-first-view.html');
  const page = document.replace(/<script\b[^>]*><\/script>\s*/g, '').replace(/<link\b[^>]*>\s*/g, '');
  if (!page.includes('categoryButton')) throw new Error('the built document holds no first view');
  writeFileSync(file, page.replace('</head>', `<style>${css}</style></head>`));
  return file;
}

async function addSounds(page, picks) {
  for (const [category, name] of picks) {
    await page.selectCategory(category);
    const card = name ?? (await page.read()).cards[0].name;
    await page.clickSound(card);
    await page.waitFor((view) => view.tracks.some((track) => track.name === card), { timeout: 20_000, what: card });
  }
  await page.waitFor((view) => view.playButton === '暂停', { what: 'the mix to play' });
}

// Sets every track of the mix to the mode labelled `label` with its button in the row
// (a script's clicks: they reach the page while the window is closed to the tray too).
const SET_MODES = `
  const [label] = args;
  for (const button of document.querySelectorAll('.mixerTrackVariation')) {
    for (let clicks = 0; button.textContent.trim() !== label && clicks < 3; clicks++) {
      button.click();
      await new Promise((ok) => setTimeout(ok, 30));
    }
  }
  return [...document.querySelectorAll('.mixerTrackVariation')].map((button) => button.textContent.trim());`;

async function setModes(program, label) {
  const modes = await program.session.execute(SET_MODES, label);
  if (modes.some((mode) => mode !== label)) throw new Error(`the tracks' modes are ${modes.join(', ')}`);
}

/**
 * The CPU share of the ten steady and of the ten swelling and ebbing, read in turns; the
 * mix is steady again after. Each side's share is the mean of its rounds; `threads` holds
 * each thread's mean share, by name, for both sides.
 */
async function steadyAndVarying(program) {
  const result = { steady: [], varying: [], threads: { steady: new Map(), varying: new Map() } };
  for (let round = 0; round < ROUNDS; round++) {
    for (const [side, label] of [['steady', '恒定'], ['varying', '起伏']]) {
      await setModes(program, label);
      await sleep(2000);
      const before = threadCpuSeconds(program.pid);
      result[side].push(await cpuShare(program.pid, CPU_MS));
      for (const [name, seconds] of threadCpuSeconds(program.pid)) {
        const share = ((seconds - (before.get(name) ?? 0)) / (CPU_MS / 1000)) * 100;
        result.threads[side].set(name, (result.threads[side].get(name) ?? 0) + share / ROUNDS);
      }
    }
  }
  await setModes(program, '恒定');
  return result;
}

async function clearMix(page) {
  const view = await page.read();
  if (view.tracks.length) await page.click('.clearButton', '清除');
  await page.waitFor((v) => v.tracks.length === 0, { what: 'an empty mix' });
}

/** CPU share of the tree over `ms`, in per cent of one core. */
async function cpuShare(pid, ms) {
  const before = treeCpuSeconds(pid);
  const start = Date.now();
  await sleep(ms);
  return ((treeCpuSeconds(pid) - before) / ((Date.now() - start) / 1000)) * 100;
}

// The web engine's own floor for the ten tracks: in the page, with the mix cleared, a bare
// audio context plays the same ten recordings, each looping through a gain into one master
// gain (the program's graph without the program); it resolves once they play and
// bareContextShare closes the context after reading the CPU share.
// The files are read through the program's own scheme for local files.
const BARE_CONTEXT = `
  const [dir, files] = args;
  const context = new AudioContext();
  const master = context.createGain();
  master.connect(context.destination);
  for (const file of files) {
    const url = 'sonvale-file://localhost/' + encodeURIComponent(dir + '/' + file);
    const source = context.createBufferSource();
    source.buffer = await context.decodeAudioData(await (await fetch(url)).arrayBuffer());
    source.loop = true;
    const gain = context.createGain();
    gain.gain.value = 0.2;
    source.connect(gain).connect(master);
    source.start();
  }
  await context.resume();
  window.benchBareContext = context;
  return context.state;`;

async function bareContextShare(program, page) {
  await clearMix(page);
  const state = await program.session.execute(BARE_CONTEXT, program.dataDir, TEN_NATURE_FILES);
  if (state !== 'running') throw new Error(`the bare audio context is ${state}`);
  await sleep(2000);
  try {
    return await cpuShare(program.pid, CPU_MS);
  } finally {
    await program.session.execute('await window.benchBareContext.close(); delete window.benchBareContext;');
  }
}

/** Runs the operations; returns their duration in seconds and the tree's PSS every 600 operations. */
async function simulatedHour(program, page) {
  const started = Date.now();
  const trend = [];
  await runOperations(program.session, OPS, (done) => {
    if (done % 600 !== 0) return;
    trend.push(memory(program.pid).pss);
    process.stderr.write(`  ${done} operations, ${((Date.now() - started) / 1000).toFixed(0)} s\n`);
  });
  await sleep(2500); // the last rebuilds and preset reports
  await clearMix(page);
  return { seconds: (Date.now() - started) / 1000, trend };
}

async function measureProgram(tray) {
  const results = {};
  process.stderr.write('Sonvale: idle, a 5-sound mix, 10 tracks, the simulated hour\n');
  const { program, page } = await startedProgram(ENV);
  try {
    if (!TEN_ONLY) await idleAndFive(program, page, results);
    await tenTracks(program, page, tray, results);
    if (!TEN_ONLY) await afterAnHour(program, page, results);
  } finally {
    await program.stop();
  }
  return results;
}

async function idleAndFive(program, page, results) {
  await sleep(SETTLE_MS);
  results.idle = memory(program.pid);
  results.cpuIdle = await cpuShare(program.pid, CPU_MS);
  // The countdown changes every second while the window is open.
  await page.click('.sleepTimerButton', '15 分钟');
  results.cpuCountdown = await cpuShare(program.pid, CPU_MS);
  await page.click('.sleepTimerButtonDanger', '取消定时器');

  await addSounds(page, FIVE);
  await sleep(SETTLE_MS);
  results.five = memory(program.pid);
  await clearMix(page);
}

async function tenTracks(program, page, tray, results) {
  await addSounds(page, TEN_NATURE.map((name) => ['自然', name]));
  await page.selectCategory('自然');
  results.glowing = await program.session.execute(
    `return document.getAnimations().filter((a) => a.animationName === 'breathing-glow').length;`,
  );
  await sleep(3000);
  results.cpuTen = await steadyAndVarying(program);
  await page.selectCategory('噪声'); // no glowing card on screen
  await sleep(2000);
  results.cpuTenNoGlow = await steadyAndVarying(program);
  await page.selectCategory('自然');
  const uncover = await coverScreen();
  try {
    await sleep(2000);
    results.cpuTenCovered = await cpuShare(program.pid, CPU_MS);
  } finally {
    await uncover();
  }
  closeWindow(); // to the tray, as the mix plays on
  await sleep(2000);
  results.cpuTenHidden = await steadyAndVarying(program);
  results.cpuBareContext = await bareContextShare(program, page);
  await tray.activate();
  await page.waitFor(() => findWindow()?.mapped, { what: 'the window to show' });
  await clearMix(page);
}

async function afterAnHour(program, page, results) {
  ({ seconds: results.hourSeconds, trend: results.trend } = await simulatedHour(program, page));
  await addSounds(page, FIVE);
  await sleep(SETTLE_MS);
  results.afterHour = memory(program.pid);
  // A device change gives the mix a new audio engine; the old one's decoded sounds go with it.
  await deviceChange();
  await sleep(SETTLE_MS);
  results.afterRebuild = memory(program.pid);
}

const anchors = {};
let starts;
if (!TEN_ONLY) {
  const anchor = anchorBinary();
  const ANCHORS = { same: [], defaults: ['--engine-defaults'], firstView: ['--html', firstViewPage()] };
  process.stderr.write('cold starts: the empty window (same engine settings, engine defaults, Sonvale\'s first view) and Sonvale in turn\n');
  starts = await coldStarts(anchor, ANCHORS);
  process.stderr.write('the empty windows idle\n');
  for (const [name, args] of Object.entries(ANCHORS)) anchors[name] = { starts: starts[name], ...(await anchorIdle(anchor, ENV, args)) };
}
const { same, defaults, firstView } = anchors;
const tray = await TrayMenu.start();
let program;
try {
  program = await measureProgram(tray);
} finally {
  await tray.stop();
}
program.starts = starts?.program;
program.navigations = starts?.navigations;

const ratio = (value, base) => `${(value / base).toFixed(2)} ×`;
const pct = (share) => `${share.toFixed(1)} % of a core`;
const mean = (values) => values.reduce((sum, value) => sum + value, 0) / values.length;
const points = (difference) => `${difference >= 0 ? '+' : ''}${difference.toFixed(1)}`;
// The steady share, its rounds, and the same ten swelling and ebbing beside it.
const steadyText = (pair) => `${pct(mean(pair.steady))} (rounds: ${pair.steady.map((s) => s.toFixed(1)).join(', ')})`;
const varyingText = (pair) => {
  const differences = pair.varying.map((varying, round) => varying - pair.steady[round]);
  const threads = [...pair.threads.varying].map(([name, share]) => [name, share - (pair.threads.steady.get(name) ?? 0)])
    .sort((a, b) => Math.abs(b[1]) - Math.abs(a[1])).slice(0, 3);
  return `${pct(mean(pair.varying))} (${points(mean(differences))} points beside the same ten steady; ` +
    `rounds: ${differences.map(points).join(', ')}; most apart: ${threads.map(([name, d]) => `${name} ${points(d)}`).join(', ')})`;
};
const memoryOf = (m) => `${mib(m.rss)} / ${mib(m.pss)} MiB`;
// Rows compared with the empty window: [label, figure of a run (the program's or an empty window's), ratio]
const compared = [
  ['start to first paint (empty window: load finished), median', (r) => `${median(r.starts).toFixed(0)} ms`,
    (r, a) => ratio(median(r.starts), median(a.starts))],
  ['  each run', (r) => r.starts.map((s) => s.toFixed(0)).join(', ') + ' ms'],
  // The host's share beside an empty window's whole load (the static first view has no host).
  ['  of which start to the page\'s navigation start, median', (r) => (r.navigations ? `${median(r.navigations).toFixed(0)} ms` : ''),
    (r, a) => (r.navigations && a !== firstView ? ratio(median(r.navigations), median(a.starts)) : '')],
  ['idle: RSS / PSS of the tree', (r) => memoryOf(r.idle), (r, a) => `${ratio(r.idle.rss, a.idle.rss)} / ${ratio(r.idle.pss, a.idle.pss)}`],
  ['idle: web process anonymous', (r) => `${mib(r.idle.webAnon)} MiB`, (r, a) => ratio(r.idle.webAnon, a.idle.webAnon)],
  ['idle: CPU', (r) => pct(r.cpuIdle)],
  ['processes in the tree', (r) => String(r.idle.processes)],
];
// The program's own figures: [label, figure]
const own = [
  ['idle, the sleep timer counting down: CPU', (r) => pct(r.cpuCountdown)],
  ['5-sound mix: RSS / PSS', (r) => memoryOf(r.five)],
  ['5-sound mix: web process anonymous', (r) => `${mib(r.five.webAnon)} MiB`],
  [`after ${OPS} operations, same mix: RSS / PSS`, (r) => `${memoryOf(r.afterHour)} (PSS ${ratio(r.afterHour.pss, r.five.pss)} the fresh mix's)`],
  ['  web process anonymous', (r) => `${mib(r.afterHour.webAnon)} MiB`],
  ['  PSS over the fresh mix', (r) => `${signed(r.afterHour.pss - r.five.pss)} MiB (${r.hourSeconds.toFixed(0)} s of operations)`],
  ['  after a device change: RSS / PSS', (r) => `${memoryOf(r.afterRebuild)} (PSS ${ratio(r.afterRebuild.pss, r.five.pss)} the fresh mix's)`],
  ['  after a device change: web anonymous', (r) => `${mib(r.afterRebuild.webAnon)} MiB`],
  ['  PSS every 600 operations', (r) => r.trend.map((pss) => mib(pss)).join(', ') + ' MiB'],
];
const ten = [
  ['10 tracks, glowing cards: CPU', (r) => `${steadyText(r.cpuTen)}, ${r.glowing} cards animating`],
  ['  the same ten swelling and ebbing (起伏)', (r) => varyingText(r.cpuTen)],
  ['10 tracks, no card on screen: CPU', (r) => steadyText(r.cpuTenNoGlow)],
  ['  the same ten swelling and ebbing (起伏)', (r) => varyingText(r.cpuTenNoGlow)],
  ['10 tracks, glowing cards under another window: CPU', (r) => pct(r.cpuTenCovered)],
  ['10 tracks, window closed to tray: CPU', (r) => steadyText(r.cpuTenHidden)],
  ['  the same ten swelling and ebbing (起伏)', (r) => varyingText(r.cpuTenHidden)],
  ['  the engine alone: the 10 recordings on a bare audio context, window closed', (r) => pct(r.cpuBareContext)],
];
const print = (table) => {
  const widths = table[0].map((_, column) => Math.max(...table.map((row) => (row[column] ?? '').length)));
  for (const row of table) console.log(row.map((cell, column) => (cell ?? '').padEnd(widths[column])).join(' | ').trimEnd());
};
const envText = Object.keys(ENV).length ? ` (environment: ${options.env})` : '';
if (!TEN_ONLY) {
  console.log(`\nSonvale beside the empty window${envText}`);
  print([
    ['figure', 'Sonvale', 'empty window', 'ratio', 'empty window, engine defaults', 'ratio', 'empty window, Sonvale\'s first view', 'ratio'],
    ...compared.map(([label, figure, both]) => [label, figure(program), figure(same), both?.(program, same), figure(defaults),
      both?.(program, defaults), figure(firstView), both?.(program, firstView)]),
  ]);
}
console.log(`\nSonvale playing${TEN_ONLY ? envText : ''}`);
print([['figure', 'Sonvale'], ...(TEN_ONLY ? ten : [...own, ...ten]).map(([label, figure]) => [label, figure(program)])]);
console.log(`(${RUNS} cold starts each; memory read ${SETTLE_MS / 1000} s after each change; CPU over ${CPU_MS / 1000} s; ` +
  `${OPS} operations as described at the top of this file; ${cpus().length} cores, load average ${loadavg().map((l) => l.toFixed(2)).join(' ')} at the end)`);

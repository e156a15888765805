// Where the memory a simulated hour leaves behind lives: the program's same 5-sound mix
// read fresh and again after --ops operations (the simulated use whole-app.mjs runs too,
// bench/simulated-use.mjs, with its device changes), each time twice: as it is, and after a full collection of
// the page's script heap, which only the engine's remote inspector can ask for. Beside
// the web process's anonymous memory it prints the script heap itself (a snapshot of it),
// and of that what the decoded recordings hold, so what stays outside the script heap
// (the engine's own native memory) shows as the difference.
//
//   e2e/with-desktop node bench/heap-after-use.mjs [--ops 600] [--settle 10]
// SONVALE_BINARY names the program (default build/test/sonvale). The page is driven
// through the inspector, not WebDriver, so no automation is needed.
import { spawn, spawnSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { mib, treeMemory, webContentAnonymous } from '../e2e/lib/processes.mjs';
import { InspectorSession } from './inspector-session.mjs';
import { FIVE, runOperations, unpackLibrary } from './simulated-use.mjs';

// Node 20 has a WebSocket client only behind a flag.
if (typeof WebSocket === 'undefined') {
  const again = spawnSync(process.execPath, ['--experimental-websocket', ...process.argv.slice(1)], { stdio: 'inherit' });
  process.exit(again.status ?? 1);
}

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '..');
process.env.SONVALE_BINARY ??= join(REPO, 'build', 'test', 'sonvale');
const { dataDirOf, freePort, homeEnv, makeHome } = await import('../e2e/lib/app.mjs');

const { values: options } = parseArgs({
  options: { ops: { type: 'string', default: '600' }, settle: { type: 'string', default: '10' } },
});
const OPS = Number(options.ops);
const SETTLE_MS = Number(options.settle) * 1000;
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Adds each of `picks` ([category, sound]) through the sidebar and the cards.
const ADD_SOUNDS = `
  const [picks] = args;
  const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
  const text = (element) => element.textContent.trim();
  for (const [category, name] of picks) {
    [...document.querySelectorAll('.categoryButton')].find((button) => text(button) === category).click();
    await pause(100);
    const cards = [...document.querySelectorAll('.soundCard')];
    const card = name === null ? cards[0] : cards.find((c) => text(c) === name);
    const before = document.querySelectorAll('.mixerTrack').length;
    card.click();
    for (let wait = 0; wait < 1000 && document.querySelectorAll('.mixerTrack').length === before; wait++) await pause(20);
  }
  return document.querySelectorAll('.mixerTrack').length;`;
const CLEAR_MIX = `
  document.querySelector('.clearButton')?.click();
  await new Promise((ok) => setTimeout(ok, 500));
  return document.querySelectorAll('.mixerTrack').length;`;

async function startProgram() {
  const home = makeHome();
  unpackLibrary(dataDirOf(home));
  const port = await freePort();
  const child = spawn(process.env.SONVALE_BINARY, [], {
    env: { ...process.env, ...homeEnv(home), WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  try {
    const session = await InspectorSession.connect(port);
    // Asked from here: a script waiting in the page would not outlive the document it
    // started in. A question that meets the document being replaced fails: ask again.
    const ready = () =>
      session.execute(`return document.readyState === 'complete' && document.querySelectorAll('.categoryButton').length > 0;`).catch(() => false);
    while (!(await ready())) await sleep(100);
    return { child, session };
  } catch (error) {
    child.kill('SIGTERM');
    throw error;
  }
}

async function read(program) {
  const { child, session } = program;
  await sleep(SETTLE_MS);
  const asItIs = { anonymous: webContentAnonymous(child.pid), pss: treeMemory(child.pid).pss };
  // Twice: what the first collection frees may hold more that only the second reaches.
  await session.collectGarbage();
  await session.collectGarbage();
  await sleep(SETTLE_MS);
  const heap = await session.scriptHeap();
  return {
    asItIs,
    collected: { anonymous: webContentAnonymous(child.pid), pss: treeMemory(child.pid).pss },
    heap: heap.bytes,
    recordings: heap.byClass.get('AudioBuffer') ?? 0,
    objects: heap.objects,
  };
}

async function readMix(program) {
  const tracks = await program.session.execute(ADD_SOUNDS, FIVE);
  if (tracks !== FIVE.length) throw new Error(`${tracks} tracks in the mix`);
  return read(program);
}

const program = await startProgram();
let fresh;
let after;
let seconds;
try {
  await program.session.send('Heap.enable');
  process.stderr.write('the fresh mix\n');
  fresh = await readMix(program);
  await program.session.execute(CLEAR_MIX);
  const started = Date.now();
  await runOperations(program.session, OPS, (done) => process.stderr.write(`  ${done} operations\n`));
  seconds = (Date.now() - started) / 1000;
  await sleep(2500); // the last rebuilds and preset reports
  await program.session.execute(CLEAR_MIX);
  process.stderr.write('the same mix again\n');
  after = await readMix(program);
} finally {
  program.session.close();
  program.child.kill('SIGTERM');
}

const rows = [
  ['tree PSS, as read', (r) => r.asItIs.pss],
  ['tree PSS, script heap collected', (r) => r.collected.pss],
  ['web process anonymous, as read', (r) => r.asItIs.anonymous],
  ['web process anonymous, script heap collected', (r) => r.collected.anonymous],
  ['  script heap', (r) => r.heap],
  ['    of which decoded recordings', (r) => r.recordings],
  ['  outside the script heap', (r) => r.collected.anonymous - r.heap],
];
const table = [['figure', 'fresh mix', `after ${OPS} operations`, 'difference', 'ratio']];
for (const [label, figure] of rows) {
  const [before, later] = [figure(fresh), figure(after)];
  const difference = later - before;
  table.push([label, `${mib(before)} MiB`, `${mib(later)} MiB`, `${difference >= 0 ? '+' : ''}${mib(difference)} MiB`, `${(later / before).toFixed(2)} ×`]);
}
table.push(['script objects', String(fresh.objects), String(after.objects), String(after.objects - fresh.objects), `${(after.objects / fresh.objects).toFixed(2)} ×`]);
const widths = table[0].map((_, column) => Math.max(...table.map((row) => row[column].length)));
for (const row of table) console.log(row.map((cell, column) => cell.padEnd(widths[column])).join(' | ').trimEnd());
console.log(`(the same 5-sound mix; ${OPS} operations in ${seconds.toFixed(0)} s; memory read ${SETTLE_MS / 1000} s after the mix, ` +
  `then again ${SETTLE_MS / 1000} s after two full collections of the script heap)`);

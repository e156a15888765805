// What the window shows while the program starts, frame by frame as the screen has it:
// a fresh start with the sound library (an empty mix), a start that restores a stored mix
// and presets, and a start without the library (the banner). For every frame that
// differs from the one before it prints when it reached the screen (ms after the process
// was spawned) and how each part of the window compares with what it shows once settled:
// "same", "bare" (nothing drawn there yet) or "other" (something else: a state the user
// could see change). Frames are read from the X server by bench/first-frames.py, as fast
// as it can (tens of milliseconds apart on these machines), so a state shorter than that
// may pass unseen; the printed times show the gaps.
//
//   e2e/with-desktop node bench/first-frames.mjs [--runs 3] [--keep DIR]
// --keep: copy every run's frames there (raw BGRx, see first-frames.py) to look at them.
// SONVALE_BINARY names the program (a build with automation allowed; default build/test/sonvale).
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '..');
process.env.SONVALE_BINARY ??= join(REPO, 'build', 'test', 'sonvale');
const { dataDirOf, makeHome, WINDOW_TITLE } = await import('../e2e/lib/app.mjs');
const { launchProgram } = await import('../e2e/lib/program.mjs');
const { seedState, stateOf } = await import('../e2e/lib/journey.mjs');

const { values: options } = parseArgs({ options: { runs: { type: 'string', default: '3' }, keep: { type: 'string' } } });
const RUNS = Number(options.runs);
const TOOL = join(REPO, 'bench', 'first-frames.py');
const RECORD_SECONDS = 10;
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

function withLibrary(home) {
  mkdirSync(dataDirOf(home), { recursive: true });
  execFileSync('unzip', ['-q', '-o', join(REPO, 'build', 'bench-pack', 'sounds.zip'), '-d', dataDirOf(home)]);
  return home;
}

const CASES = {
  'fresh start': () => withLibrary(makeHome()),
  'restored mix and presets': () => {
    const home = withLibrary(makeHome());
    const preset = (id, name) => ({ id, name, tracks: [{ soundId: 'rain_light', volume: 0.4 }], createdAt: 1, updatedAt: 1 });
    seedState(home, stateOf({
      mix: [
        { trackId: 't1', soundId: 'nature_river', volume: 0.5 },
        { trackId: 't2', soundId: 'rain_light', volume: 0.3 },
        { trackId: 't3', soundId: 'noise_pink', volume: 0.2 },
      ],
      presets: [preset('p1', '雨夜'), preset('p2', '午后')],
    }));
    return home;
  },
  'no sound library (banner)': () => makeHome(),
};

const REGIONS = { banner: '.assetsBanner', sidebar: '.categorySidebar', grid: '.soundGridContainer', mixer: '.mixerPanel' };

async function recordStart(makeCaseHome) {
  const frames = mkdtempSync(join(tmpdir(), 'sonvale-frames-'));
  const recorder = spawn('/usr/bin/python3', [TOOL, 'record', WINDOW_TITLE, String(RECORD_SECONDS), frames], { stdio: ['ignore', 'pipe', 'inherit'] });
  const recorded = [];
  createInterface({ input: recorder.stdout }).on('line', (line) => {
    const [ms, file, width, height] = line.split(' ');
    recorded.push({ ms: Number(ms), file, width: Number(width), height: Number(height) });
  });
  const done = new Promise((ok) => recorder.once('exit', ok));
  const program = await launchProgram({ home: makeCaseHome() });
  let rects;
  let paint;
  try {
    await sleep(2500); // the stored state and the library's status have arrived
    rects = await program.session.execute(`
      const [regions] = args;
      const out = {};
      for (const [name, selector] of Object.entries(regions)) {
        const element = document.querySelector(selector);
        if (!element) continue;
        const box = element.getBoundingClientRect();
        out[name] = [Math.round(box.x), Math.round(box.y), Math.round(box.width), Math.round(box.height)];
      }
      return out;`, REGIONS);
    paint = await program.session.execute(`
      const entry = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
      return entry ? performance.timeOrigin + entry.startTime : null;`);
    await done;
  } finally {
    await program.stop();
  }
  return { frames, recorded, rects, startedAt: program.startedAt, firstPaint: paint && paint - program.startedAt };
}

function describe({ recorded, rects, startedAt }) {
  const final = recorded.at(-1);
  return recorded.map((frame) => {
    const cells = Object.entries(rects).map(([name, [x, y, w, h]]) => {
      const [verdict] = execFileSync('/usr/bin/python3', [TOOL, 'compare', frame.file, final.file, final.width, final.height, x, y, w, h].map(String))
        .toString().trim().split(' ');
      return `${name} ${verdict}`;
    });
    return `  ${String(Math.round(frame.ms - startedAt)).padStart(5)} ms  ${cells.join(', ')}`;
  });
}

for (let run = 0; run < RUNS; run++) {
  for (const [name, makeCaseHome] of Object.entries(CASES)) {
    const start = await recordStart(makeCaseHome);
    console.log(`${name}, run ${run + 1}: ${start.recorded.length} distinct frames, first contentful paint ${start.firstPaint?.toFixed(0)} ms`);
    for (const line of describe(start)) console.log(line);
    if (options.keep) cpSync(start.frames, join(options.keep, `${name.split(' ')[0]}-${run + 1}`), { recursive: true });
    rmSync(start.frames, { recursive: true, force: true });
  }
}

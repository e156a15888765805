// Journey: the user's own sounds. The category says what it is for; the user adds files
// through the desktop's own file dialog (typing their paths into its location entry, as
// a keyboard user does) and by dropping one from another program's window, a text
// file named .mp3 is refused with its own message, two
// recordings of one noise at very different levels play at one level, a preset that
// holds one of them, chosen in the tray, is heard, and a file never cut to loop loops
// without a click.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { REPO, findWindow } from '../lib/app.mjs';
import { beginJourney, endJourney, sleep } from '../lib/journey.mjs';
import { db } from '../lib/sink-level.mjs';
import { eventually } from '../tools/tray-desktop.mjs';

const files = mkdtempSync(join(tmpdir(), 'sonvale-my-sounds-'));
let journey;

// Pink noise made by sox and encoded by the real encoders: the same noise, 24 dB apart.
function makeFiles() {
  execFileSync('sox', ['-n', '-r', '44100', '-c', '2', '-b', '16', join(files, 'loud.wav'), 'synth', '6', 'pinknoise', 'gain', '-n', '-6']);
  execFileSync('lame', ['--quiet', join(files, 'loud.wav'), join(files, 'rain-near.mp3')]);
  execFileSync('sox', ['-n', '-r', '48000', '-c', '2', '-b', '16', join(files, 'quiet.wav'), 'synth', '6', 'pinknoise', 'gain', '-n', '-30']);
  execFileSync('oggenc', ['-Q', join(files, 'quiet.wav'), '-o', join(files, 'rain-far.ogg')]);
  writeFileSync(join(files, 'notes.mp3'), 'not a recording\n');
  execFileSync('sox', ['-n', '-r', '44100', '-c', '2', '-b', '16', join(files, 'waves.wav'), 'synth', '3', 'brownnoise', 'gain', '-n', '-12']);
  execFileSync('flac', ['-s', join(files, 'waves.wav'), '-o', join(files, '海浪.flac')]);
  // A slow sine from its crest, cut two thirds into a period: its end stands far from its start.
  execFileSync('sox', ['-n', '-r', '48000', '-c', '1', '-b', '16', join(files, 'hum.wav'), 'synth', '1.0133', 'sine', '50', '0', '25', 'gain', '-3']);
}

/**
 * The desktop's file dialog: waits for it, types a path into its location entry and opens
 * it. The paths typed are plain ASCII: xdotool types other characters through a keyboard
 * mapping it changes on the fly, which a loaded machine can lose.
 */
async function chooseInDialog(path) {
  let dialog = '';
  await eventually(async () => {
    try {
      dialog = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^添加声音$']).toString().trim().split('\n')[0];
    } catch {
      dialog = '';
    }
    return dialog !== '';
  }, { what: 'the file dialog' });
  execFileSync('xdotool', ['windowfocus', '--sync', dialog]);
  // The dialog reads its first folder before it takes keys; Ctrl+L opens its location entry.
  await sleep(1000);
  execFileSync('xdotool', ['key', 'ctrl+l']);
  await sleep(300);
  execFileSync('xdotool', ['type', '--delay', '40', path]);
  await sleep(500);
  const open = () => {
    try {
      execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^添加声音$']);
      return true;
    } catch {
      return false;
    }
  };
  // The first Return may only take the entry's completion.
  for (let presses = 0; presses < 3 && open(); presses++) {
    execFileSync('xdotool', ['key', 'Return']);
    await sleep(1500);
  }
  assert.equal(open(), false, 'the file dialog closes');
}

const read = (page) =>
  page.session.execute(`
    const text = (e) => (e ? e.textContent.trim() : null);
    return {
      note: text(document.querySelector('.mySoundsNote')),
      messages: [...document.querySelectorAll('.mySoundsMessages li')].map(text),
      busy: !!document.querySelector('.addSoundCard[aria-disabled="true"]'),
      names: [...document.querySelectorAll('.mySoundItem .soundCardName')].map(text),
    };`);

async function waitForMySounds(page, probe, what) {
  const end = Date.now() + 20_000;
  for (;;) {
    const view = await read(page);
    if (probe(view)) return view;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(view)}`);
    await sleep(100);
  }
}

before(async () => {
  makeFiles();
  journey = await beginJourney();
});

after(async () => {
  if (journey) await endJourney(journey);
  rmSync(files, { recursive: true, force: true });
});

test('the tenth category says what it is for and takes files from the file dialog, one message per refused file', async () => {
  const { page } = journey;
  const view = await page.read();
  assert.deepEqual(view.categories.map((category) => category.label).slice(-1), ['我的声音']);
  await page.selectCategory('我的声音');
  const empty = await waitForMySounds(page, (v) => v.note !== null, 'the empty category');
  assert.match(empty.note, /自己的录音/);
  assert.deepEqual(empty.names, []);

  const messages = [];
  for (const name of ['rain-near.mp3', 'notes.mp3', 'rain-far.ogg']) {
    await page.click('.addSoundCard');
    await chooseInDialog(join(files, name));
    await sleep(200);
    messages.push(...(await waitForMySounds(page, (v) => !v.busy, `the import of ${name}`)).messages);
  }
  assert.deepEqual(messages, ['不是音频文件：notes.mp3']);
  const added = await waitForMySounds(page, (v) => v.names.length === 2, 'both recordings');
  assert.deepEqual(added.names, ['rain-near', 'rain-far']);
  assert.equal(added.note, null, 'the line for an empty category goes');
  assert.equal(readdirSync(join(journey.dataDir, 'my-sounds')).length, 2);
  // What the dialog opened is not added to the desktop's recent files.
  const recent = join(journey.home, 'data', 'recently-used.xbel');
  assert.ok(!existsSync(recent) || !readFileSync(recent, 'utf8').includes('rain-near.mp3'), 'the file is not among the recent files');
});

/** Drags `path` from another program's window and drops it in the middle of the main window. */
async function dropOnWindow(path) {
  const source = spawn('/usr/bin/python3', [join(REPO, 'e2e', 'tools', 'file_drag_source.py'), '1000', '100', path], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const said = [];
  source.stdout.on('data', (data) => said.push(...data.toString().split('\n').filter(Boolean)));
  try {
    await eventually(async () => said.includes('ready'), { what: 'the drag source' });
    const main = findWindow();
    const geometry = execFileSync('xdotool', ['getwindowgeometry', '--shell', String(main.id)]).toString();
    const at = Object.fromEntries(geometry.trim().split('\n').map((line) => line.split('=')));
    const target = [Number(at.X) + Math.round(main.width / 2), Number(at.Y) + Math.round(main.height / 2)];
    execFileSync('xdotool', ['mousemove', '1040', '130', 'mousedown', '1']);
    // A pointer that moves with the button held starts the drag, then carries it over.
    for (let step = 1; step <= 12; step++) {
      const x = Math.round(1040 + ((target[0] - 1040) * step) / 12);
      const y = Math.round(130 + ((target[1] - 130) * step) / 12);
      execFileSync('xdotool', ['mousemove', String(x), String(y)]);
      await sleep(60);
    }
    await sleep(300);
    execFileSync('xdotool', ['mouseup', '1']);
    await eventually(async () => said.includes('dragged'), { what: 'the drag to end' });
  } finally {
    source.stdin.end();
  }
}

test('a file dropped on the window is taken in too', async () => {
  const { page } = journey;
  await page.selectCategory('自然');
  await dropOnWindow(join(files, '海浪.flac'));
  const view = await waitForMySounds(page, (v) => v.names.includes('海浪') && !v.busy, 'the dropped recording');
  assert.deepEqual(view.names, ['rain-near', 'rain-far', '海浪']);
  assert.equal((await page.read()).heading, '我的声音', 'the drop shows where it went');
});

test('the same noise recorded 24 dB apart plays at one level', async () => {
  const { page, ears } = journey;
  const levels = [];
  for (const name of ['rain-near', 'rain-far']) {
    const from = Date.now();
    await page.clickSound(name);
    await page.waitFor((v) => v.tracks.length === 1 && v.tracks[0].name === name && v.playButton === '暂停', { what: `${name} to play` });
    await ears.firstWindow((rms) => rms > 0.002, { from, timeout: 5000, what: name });
    await sleep(300);
    levels.push(await ears.level(2000));
    await page.clickSound(name);
    await page.waitFor((v) => v.tracks.length === 0, { what: `${name} to leave the mix` });
    await ears.firstSilence({ timeout: 3000 });
  }
  assert.ok(Math.abs(db(levels[0], levels[1])) < 1, `levels ${levels.map((level) => level.toFixed(4))}`);
});

test('a preset holding one of them, chosen in the tray, is heard', async () => {
  const { page, ears, tray } = journey;
  await page.clickSound('rain-near');
  await page.waitFor((v) => v.tracks.length === 1, { what: 'the track' });
  await page.savePreset('我的雨');
  await page.click('.clearButton', '清除');
  await page.waitFor((v) => v.tracks.length === 0, { what: 'an empty mix' });
  await ears.firstSilence({ timeout: 3000 });

  const chosen = Date.now();
  await tray.choose('我的雨');
  await page.waitFor((v) => v.tracks.length === 1 && v.tracks[0].name === 'rain-near', { what: 'the preset\'s mix' });
  await ears.firstWindow((rms) => rms > 0.002, { from: chosen, timeout: 5000, what: 'the preset' });
});

test('a file whose end does not meet its start loops without a click', async () => {
  const { page, ears } = journey;
  await page.click('.clearButton', '清除');
  await page.waitFor((v) => v.tracks.length === 0, { what: 'an empty mix' });
  await page.selectCategory('我的声音');
  await page.click('.addSoundCard');
  await chooseInDialog(join(files, 'hum.wav'));
  await waitForMySounds(page, (v) => v.names.includes('hum') && !v.busy, 'the hum');

  const from = Date.now();
  await page.clickSound('hum');
  const start = await ears.firstWindow((rms) => rms > 0.002, { from, timeout: 5000, what: 'the hum' });
  // Three turns of the loop, from a moment after it started.
  await ears.waitUntilHeard(start + 3500);
  const samples = ears.samples().subarray(ears.indexAt(start + 300), ears.indexAt(start + 3500));
  let peak = 0;
  for (const sample of samples) peak = Math.max(peak, Math.abs(sample));
  // A loaded machine's sink drops a few milliseconds now and then, to silence and back
  // (runs of samples at zero, where the sine only passes through it): the jumps around
  // those gaps are the sink's, not the sound's.
  const usable = new Uint8Array(samples.length).fill(1);
  for (let i = 0; i < samples.length; ) {
    let end = i;
    while (end < samples.length && Math.abs(samples[end]) < 0.02 * peak) end++;
    if (end - i >= 3) usable.fill(0, Math.max(0, i - 4), Math.min(samples.length, end + 4));
    i = Math.max(end, i + 1);
  }
  let jump = 0;
  for (let i = 1; i < samples.length; i++) {
    if (usable[i] && usable[i - 1]) jump = Math.max(jump, Math.abs(samples[i] - samples[i - 1]));
  }
  // A 50 Hz sine moves at most 2π · 50 / rate of its peak from one sample to the next;
  // the seam played as cut jumps by most of its peak at every turn (measured: 25 times
  // the sine's own move). What the sink's gaps leave behind stays within a few times it.
  const ownLargestMove = ((2 * Math.PI * 50) / ears.rate) * peak;
  assert.ok(jump < 5 * ownLargestMove, `largest jump ${jump.toFixed(5)} against the sine's own ${ownLargestMove.toFixed(5)}`);
});

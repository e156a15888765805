// The shell's platform parts with the page's stand-in in place of the web view: the
// window, the tray icon docked in an X11 tray and its menu, the hand-over of a later
// start, the media keys, and the data folder in the roaming folder.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { DATA_DIR, PROGRAM, WINDOW_CLASS, WINDOW_TITLE, probe, runWine, sleep, startProgram, waitFor, xdotool } from './lib/wine.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const APPCOMMAND_MEDIA_PLAY_PAUSE = 14;
const TRAY_CLASS = 'Sonvale.TrayIcon';

// The stand-in XEmbed tray of the Linux tests: one JSON line per event.
function startTray() {
  const child = spawn('/usr/bin/python3', [join(here, '..', 'tools', 'xembed_tray.py')], { stdio: ['pipe', 'pipe', 'inherit'] });
  const events = [];
  createInterface({ input: child.stdout }).on('line', (line) => events.push(JSON.parse(line)));
  return { child, events };
}

const shownWindow = async () => (await probe('window', WINDOW_CLASS)).visible;
const hiddenWindow = async () => !(await probe('window', WINDOW_CLASS)).visible;
const isPlayEvent = (value) => (m) => m.kind === 'event' && m.event === 'tray://set_playing' && m.payload === value;

// Whether the stand-in tray still shows an icon of the program.
async function trayShowsIcon() {
  const asked = tray.events.length;
  tray.child.stdin.write('shown\n');
  const answer = await waitFor(() => tray.events.slice(asked).find((e) => 'shown' in e), { what: 'the tray\'s answer' });
  return answer.shown;
}

let tray;
let program;
let icon;

before(async () => {
  tray = startTray();
  await waitFor(() => tray.events.some((e) => e.ready), { what: 'the stand-in tray' });
  program = startProgram();
  await program.nextMessage((m) => m.standin === 'document', { timeout: 30_000, what: 'the document load' });
  icon = (await waitFor(() => tray.events.find((e) => e.dock), { what: 'the tray icon docking' })).dock;
});

after(async () => {
  if (program && program.child.exitCode === null) program.child.kill('SIGKILL');
  tray?.child.stdin.end();
});

test("the executable's version texts read as written (Explorer's and Task Manager's description)", async () => {
  const texts = await probe('version', PROGRAM);
  assert.deepEqual(texts, { version: true, FileDescription: WINDOW_TITLE, ProductName: 'Sonvale' });
});

test('the window opens and the page channel carries events both ways', async () => {
  assert.equal(await waitFor(shownWindow, { what: 'the window' }), true);
  program.send({ kind: 'emit', event: 'test://ping', payload: '雨声' });
  const pong = await program.nextMessage((m) => m.event === 'test://pong');
  assert.equal(pong.payload, '雨声');
});

// The colour on the screen at a point, as "#rrggbb" (the virtual display has 24 bits).
function screenColour(x, y) {
  const read = `
import sys
from Xlib import X, display
d = display.Display()
pixel = d.screen().root.get_image(int(sys.argv[1]), int(sys.argv[2]), 1, 1, X.ZPixmap, 0xFFFFFFFF).data
print("#%02x%02x%02x" % (pixel[2], pixel[1], pixel[0]))
`;
  return spawnSync('/usr/bin/python3', ['-c', read, String(x), String(y)], { encoding: 'utf8' }).stdout.trim();
}

test("before the page draws, the window shows the interface's dark background, not white", async () => {
  const window = await probe('window', WINDOW_CLASS);
  // The stand-in draws nothing: the window's own background is what shows.
  assert.equal(screenColour(window.clientX + 20, window.clientY + 20), '#0b0e14');
});

test('closing hides the window while the tray holds the icon; a left click brings it back', async () => {
  await probe('close', WINDOW_CLASS);
  await waitFor(hiddenWindow, { what: 'the window hiding' });
  xdotool('mousemove', '--window', String(icon), '6', '6', 'click', '1');
  await waitFor(shownWindow, { what: 'the window after a left click' });
});

test('the icon answers the keyboard: selecting it brings the window back', async () => {
  await probe('close', WINDOW_CLASS);
  await waitFor(hiddenWindow, { what: 'the window hiding' });
  // What the taskbar sends when the icon is chosen with Enter or Space (version 4 of its
  // messages: the event in the low word, the icon's id in the high word).
  const WM_APP = 0x8000;
  const NIN_KEYSELECT = 0x401;
  await probe('send', TRAY_CLASS, String(WM_APP + 2), '0', String(NIN_KEYSELECT | (1 << 16)));
  await waitFor(shownWindow, { what: 'the window after a keyboard selection' });
});

test('a later start hands over and exits 0: --show-window shows the window, --play-pause plays', async () => {
  await probe('close', WINDOW_CLASS);
  await waitFor(hiddenWindow, { what: 'the window hiding' });
  const env = { SONVALE_PAGE_STANDIN: 'stdio' };
  assert.equal((await runWine([PROGRAM, '--show-window'], { env })).code, 0);
  await waitFor(shownWindow, { what: 'the window after a later start' });

  assert.equal((await runWine([PROGRAM, '--play-pause'], { env })).code, 0);
  await program.nextMessage(isPlayEvent(true), { what: 'play from the later start' });
});

test('the play/pause media key reaches the player while the window has it', async () => {
  program.send({ kind: 'emit', event: 'ui://mix_empty', payload: false });
  program.send({ kind: 'emit', event: 'ui://playing', payload: true });
  await sleep(500);
  const sent = await probe('appcommand', WINDOW_CLASS, String(APPCOMMAND_MEDIA_PLAY_PAUSE));
  assert.equal(sent.result, 1, 'the window takes the command');
  await program.nextMessage(isPlayEvent(false), { what: 'pause from the media key' });
});

test('the tray menu answers: its last item ends the program, which writes its store and takes its icon away', async () => {
  program.send({ kind: 'facility', id: 1, op: 'store.load', args: { name: 'sonvale.v1.json' } });
  program.send({ kind: 'facility', id: 2, op: 'store.set', args: { name: 'sonvale.v1.json', key: 'volume', value: 0.4 } });
  await program.nextMessage((m) => m.kind === 'reply' && m.id === 2 && m.ok);

  assert.equal(await trayShowsIcon(), true);
  xdotool('mousemove', '--window', String(icon), '6', '6', 'click', '3');
  await sleep(1000);
  xdotool('key', 'Up', 'Return');
  assert.equal(await program.exited, 0);
  // The taskbar would otherwise keep a dead icon until the pointer passes over it.
  await waitFor(async () => !(await trayShowsIcon()), { timeout: 5000, what: 'the icon going' });
  const store = join(DATA_DIR, 'sonvale.v1.json');
  assert.ok(existsSync(store), 'the store is in the roaming folder');
  assert.equal(JSON.parse(readFileSync(store, 'utf8')).volume, 0.4);
});

// Another owner already holds the media player's name: the program says so on its error
// stream and publishes under an instance name of its own, which the desktop's controls
// list and drive, instead of leaving them to drive the other owner.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { beginJourney, endJourney, stateOf } from '../lib/journey.mjs';
import { BUS_NAME } from '../lib/media-player.mjs';
import { eventually } from '../tools/tray-desktop.mjs';

// Owns a bus name until its standard input closes; prints "owned" once it does.
const OWN_NAME = `
import sys
from gi.repository import Gio, GLib
loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, sys.argv[1], Gio.BusNameOwnerFlags.NONE, None,
                 lambda *_: print("owned", flush=True), lambda *_: loop.quit())
GLib.io_add_watch(GLib.IOChannel.unix_new(0), GLib.IO_HUP | GLib.IO_IN, lambda *_: loop.quit())
loop.run()
`;

let other;
let journey;

before(async () => {
  other = spawn('/usr/bin/python3', ['-c', OWN_NAME, BUS_NAME], { stdio: ['pipe', 'pipe', 'inherit'] });
  await new Promise((ok) => createInterface({ input: other.stdout }).once('line', ok));
  const mix = [{ trackId: 'tone', soundId: 'tone_528', volume: 0.5 }];
  journey = await beginJourney({ state: stateOf({ mix }), ears: false });
});

after(async () => {
  if (journey) await endJourney(journey);
  other?.stdin.end();
});

test('with the name taken, the player is published as an instance of its own and drives this program', async () => {
  const { program, tray } = journey;
  const instance = `sonvale.instance${program.pid}`;
  await eventually(async () => playerList().includes(instance), { what: `the player ${instance}` });
  assert.match(program.errors(), new RegExp(`${BUS_NAME.replaceAll('.', '\\.')} is taken; publishing as ${BUS_NAME.replaceAll('.', '\\.')}\\.instance${program.pid}`));

  await tray.waitForLabel('播放');
  execFileSync('playerctl', ['-p', instance, 'play-pause']);
  await tray.waitForLabel('暂停');
  await eventually(async () => execFileSync('playerctl', ['-p', instance, 'status']).toString().trim() === 'Playing', { what: 'Playing' });
});

function playerList() {
  return execFileSync('playerctl', ['-l'], { stdio: ['ignore', 'pipe', 'ignore'] }).toString().split('\n');
}

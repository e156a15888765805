// The program's media player as the desktop's media controls reach it, through real
// clients: Debian's playerctl and gdbus.
import { execFileSync, spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

export const BUS_NAME = 'org.mpris.MediaPlayer2.sonvale';
const OBJECT_PATH = '/org/mpris/MediaPlayer2';

/** Runs playerctl on the program's player and gives its output. */
export function playerctl(...args) {
  return execFileSync('playerctl', ['-p', 'sonvale', ...args], { stdio: ['ignore', 'pipe', 'pipe'] }).toString().trim();
}

/** The bus names of every media player on the session bus, as a desktop's controls list them. */
export function mediaPlayers() {
  const names = execFileSync('gdbus', [
    'call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
    '--method', 'org.freedesktop.DBus.ListNames',
  ]).toString();
  return [...names.matchAll(/'(org\.mpris\.MediaPlayer2\.[^']+)'/g)].map((match) => match[1]).sort();
}

/** Calls a method of the player over D-Bus, as a desktop shell does. */
export function callPlayer(method, iface = 'org.mpris.MediaPlayer2') {
  execFileSync('gdbus', ['call', '--session', '--dest', BUS_NAME, '--object-path', OBJECT_PATH, '--method', `${iface}.${method}`]);
}

// Sends a method call to the player `times` times in a row on one connection, without
// waiting for answers in between: as a desktop shell passes on a quick double press of a
// media key.
const PRESS = `
import sys
from gi.repository import Gio
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
name, path, iface, method, times = sys.argv[1:]
for _ in range(int(times)):
    bus.call(name, path, iface, method, None, None, Gio.DBusCallFlags.NO_AUTO_START, -1, None, None, None)
bus.flush_sync(None)
`;

/** Calls a method of the player several times in a row, all sent before any is answered. */
export function callPlayerRepeatedly(method, times, iface = 'org.mpris.MediaPlayer2.Player') {
  execFileSync('/usr/bin/python3', ['-c', PRESS, BUS_NAME, OBJECT_PATH, iface, method, String(times)]);
}

/** Reads a property of the player with gdbus; the answer as gdbus prints it. */
export function playerProperty(name, iface = 'org.mpris.MediaPlayer2.Player') {
  return execFileSync('gdbus', [
    'call', '--session', '--dest', BUS_NAME, '--object-path', OBJECT_PATH,
    '--method', 'org.freedesktop.DBus.Properties.Get', iface, name,
  ]).toString().trim();
}

/** Collects the player's PropertiesChanged signals as gdbus monitor prints them. */
export class PropertiesListener {
  constructor() {
    // Line-buffered: gdbus writes to a pipe in blocks otherwise.
    this.child = spawn('stdbuf', ['-oL', 'gdbus', 'monitor', '--session', '--dest', BUS_NAME, '--object-path', OBJECT_PATH], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    this.signals = [];
    createInterface({ input: this.child.stdout }).on('line', (line) => {
      if (line.includes('org.freedesktop.DBus.Properties.PropertiesChanged')) this.signals.push(line);
    });
  }

  /** Forgets what was seen so far. */
  clear() {
    this.signals = [];
  }

  stop() {
    this.child.kill('SIGTERM');
  }
}

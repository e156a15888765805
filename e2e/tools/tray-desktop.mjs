// Test-side handles on the two stand-in tray hosts: a StatusNotifierWatcher that reads
// and clicks the program's menu over D-Bus (sni_desktop.py), and an old-style XEmbed
// tray manager (xembed_tray.py). Both speak one JSON object per line.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const PYTHON = '/usr/bin/python3'; // the one with python3-gi and python3-xlib

class LineTool {
  constructor(script, args = []) {
    this.child = spawn(PYTHON, [join(here, script), ...args], { stdio: ['pipe', 'pipe', 'inherit'] });
    this.waiting = [];
    this.unread = [];
    this.listeners = [];
    createInterface({ input: this.child.stdout }).on('line', (line) => {
      const message = JSON.parse(line);
      for (const listener of this.listeners) listener(message);
      const next = this.waiting.shift();
      if (next) next(message);
      else this.unread.push(message);
    });
    this.exited = new Promise((ok) => this.child.once('exit', ok));
  }

  next(timeout = 10_000) {
    if (this.unread.length) return Promise.resolve(this.unread.shift());
    return new Promise((ok, fail) => {
      const timer = setTimeout(() => fail(new Error('the tool did not answer')), timeout);
      this.waiting.push((message) => {
        clearTimeout(timer);
        ok(message);
      });
    });
  }

  async ready() {
    const first = await this.next();
    if (!first.ready) throw new Error(`tool not ready: ${JSON.stringify(first)}`);
    return this;
  }

  async stop() {
    if (this.child.exitCode !== null || this.child.signalCode !== null) return;
    this.child.stdin.end();
    await this.exited;
  }
}

/**
 * A desktop's tray host over D-Bus. Start it before or after the program; with
 * {host: false} its watcher takes items while no host shows them, until setHost(true).
 */
export class SniDesktop extends LineTool {
  /** `refuseFirst`: how many registrations to refuse as an unknown object first. */
  static start({ host = true, refuseFirst = 0 } = {}) {
    const args = [...(host ? [] : ['--no-host']), ...(refuseFirst ? ['--refuse-first', String(refuseFirst)] : [])];
    return new SniDesktop('sni_desktop.py', args).ready();
  }

  /** How many registrations this watcher refused. */
  async refused() {
    return (await this.request({ op: 'items' })).refused;
  }

  async setHost(present) {
    await this.request({ op: 'host', present });
  }

  async request(command) {
    this.child.stdin.write(JSON.stringify(command) + '\n');
    const answer = await this.next();
    if (!answer.ok) throw new Error(`${command.op}: ${answer.error}`);
    return answer;
  }

  async items() {
    return (await this.request({ op: 'items' })).items;
  }

  async waitForItem(timeout = 10_000) {
    const end = Date.now() + timeout;
    for (;;) {
      const items = await this.items();
      if (items.length) return items[0];
      if (Date.now() > end) throw new Error('no tray item registered');
      await sleep(100);
    }
  }

  async properties() {
    return (await this.request({ op: 'properties' })).properties;
  }

  /** The menu as {id, label, enabled, type, toggle, state, submenu, children}. */
  async menu() {
    return (await this.request({ op: 'layout' })).root.children;
  }

  async click(id) {
    await this.request({ op: 'click', id });
  }

  async call(method) {
    await this.request({ op: 'call', method });
  }
}

/** An old-style system tray on the X display. Start it before the program. */
export class XembedTray extends LineTool {
  static start() {
    return new XembedTray('xembed_tray.py').ready();
  }

  docked() {
    const found = this.unread.find((message) => 'dock' in message);
    if (found) return Promise.resolve(found.dock);
    return new Promise((ok) => this.listeners.push((message) => 'dock' in message && ok(message.dock)));
  }

  /** Whether a docked icon of the program asks to be shown. */
  async shown() {
    this.unread = this.unread.filter((message) => !('dock' in message));
    this.child.stdin.write('shown\n');
    for (;;) {
      const message = await this.next();
      if ('shown' in message) return message.shown;
    }
  }
}

export function sleep(ms) {
  return new Promise((ok) => setTimeout(ok, ms));
}

/** Polls `probe` until it returns something truthy. */
export async function eventually(probe, { timeout = 10_000, interval = 100, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    last = await probe();
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

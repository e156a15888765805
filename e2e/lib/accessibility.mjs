// The program as a screen reader meets it: the session's accessibility bus, and the
// program's tree read and acted on over AT-SPI by a real client (e2e/tools/atspi.py,
// Debian's pyatspi). A program exposes its tree only when started without NO_AT_BRIDGE.
import { execFile, spawn } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { REPO } from './app.mjs';
import { processTree } from './processes.mjs';

const run = promisify(execFile);
const TOOL = join(REPO, 'e2e', 'tools', 'atspi.py');
const BUS_LAUNCHER = '/usr/libexec/at-spi-bus-launcher';
/** The program's name on the accessibility bus. */
export const APP_NAME = 'org.sonvale.Sonvale';
/** What a program is started with to expose its tree (the desktop otherwise turns it off). */
export const WITH_ACCESSIBILITY = { NO_AT_BRIDGE: undefined };

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

/** Starts the accessibility bus of this session; resolves with a stop function once it answers. */
export async function startAccessibilityBus() {
  // Quiet: its bus daemon logs every service it starts. (A pipe would be held open by
  // the services it starts, and keep this process waiting for its end.)
  const launcher = spawn(BUS_LAUNCHER, ['--launch-immediately'], { stdio: 'ignore' });
  const end = Date.now() + 10_000;
  let address;
  for (;;) {
    try {
      const { stdout } = await run('gdbus', ['call', '--session', '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus', '--method', 'org.a11y.Bus.GetAddress']);
      address = stdout.match(/'([^']+)'/)[1];
      break;
    } catch (error) {
      if (launcher.exitCode !== null || Date.now() > end) {
        launcher.kill('SIGTERM');
        throw new Error(`the accessibility bus did not start: ${error.message}`);
      }
      await sleep(100);
    }
  }
  // The bus starts the registry daemon on demand, outside the launcher's process tree;
  // it is ended by its pid, which the bus knows.
  return async () => {
    const pids = processTree(launcher.pid).reverse();
    const registry = await registryPid(address);
    for (const pid of registry ? [registry, ...pids] : pids) {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        // already gone
      }
    }
  };
}

async function registryPid(address) {
  try {
    const { stdout } = await run('gdbus', [
      'call', '--address', address, '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
      '--method', 'org.freedesktop.DBus.GetConnectionUnixProcessID', 'org.a11y.atspi.Registry',
    ]);
    return Number(stdout.match(/\d+/)[0]);
  } catch {
    return null;
  }
}

/** The program's whole tree: {role, name, states, value?, actions?, children}. */
export async function accessibleTree() {
  const { stdout } = await run('/usr/bin/python3', [TOOL, 'tree', APP_NAME], { maxBuffer: 64 * 1024 * 1024 });
  return JSON.parse(stdout);
}

/** Runs the first action (a click) of the node with this role and name. */
export async function pressAccessible(role, name) {
  await run('/usr/bin/python3', [TOOL, 'press', APP_NAME, role, name]);
}

/** Every node of a tree, depth first. */
export function* nodesOf(node) {
  yield node;
  for (const child of node.children) yield* nodesOf(child);
}

/** The nodes of a tree with this role (and this name, when given). */
export function findAll(tree, role, name) {
  return [...nodesOf(tree)].filter((node) => node.role === role && (name === undefined || node.name === name));
}

/** Reads the tree until `probe(tree)` holds; resolves with that tree. */
export async function waitForTree(probe, { timeout = 10_000, what = 'the accessibility tree' } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const tree = await accessibleTree();
    if (probe(tree)) return tree;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}

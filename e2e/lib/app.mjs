// Starts the real program, isolated in its own temporary home, under WebKitWebDriver so
// that tests can look into its page. The display, the session bus and the audio server
// come from the environment the runner (e2e/run) sets up.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebDriverSession } from './webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const REPO = resolve(here, '..', '..');
export const APP_BINARY = process.env.SONVALE_BINARY ?? join(REPO, 'build', 'sonvale');
export const WINDOW_TITLE = 'Sonvale 环境音';
const X11_TOOL = join(REPO, 'e2e', 'tools', 'x11.py');

export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), 'sonvale-e2e-'));
  for (const dir of ['data', 'config', 'cache']) mkdirSync(join(home, dir));
  return home;
}

/**
 * The environment of a program isolated in `home` (made by makeHome). Its locale is C
 * whatever the machine's is, so the program speaks Chinese, as the tests expect; a test
 * of another language sets LANG itself.
 */
export function homeEnv(home) {
  return {
    LANG: 'C.UTF-8',
    LANGUAGE: '',
    LC_ALL: '',
    LC_MESSAGES: '',
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_CACHE_HOME: join(home, 'cache'),
    NO_AT_BRIDGE: '1',
  };
}

/** The program's data directory inside a home made by makeHome. */
export function dataDirOf(home) {
  return join(home, 'data', 'org.sonvale.Sonvale');
}

/** A loopback port nobody listens on right now. */
export async function freePort() {
  return new Promise((ok, fail) => {
    const server = createServer();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => ok(port));
    });
  });
}

async function waitForDriver(base, driver) {
  const end = Date.now() + 15_000;
  while (Date.now() < end) {
    if (driver.exitCode !== null) throw new Error('WebKitWebDriver exited');
    try {
      const response = await fetch(`${base}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((ok) => setTimeout(ok, 100));
  }
  throw new Error('WebKitWebDriver did not start');
}

/**
 * Starts the program with `home` as its home (a fresh one by default) and waits until its
 * document has rendered. Returns the WebDriver session, the paths, the program's pid and
 * a stop function.
 */
export async function startApp({ home = makeHome(), env = {} } = {}) {
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, ...homeEnv(home), ...env },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  await waitForDriver(base, driver);
  const session = await WebDriverSession.create(base, {
    'webkitgtk:browserOptions': { binary: APP_BINARY, args: [] },
  });
  await session.waitFor(`return document.readyState === 'complete' && !!document.getElementById('root')?.firstChild;`);
  const pid = Number(execFileSync('pgrep', ['-P', String(driver.pid), '-f', APP_BINARY]).toString().trim().split('\n')[0]);
  return {
    session,
    home,
    dataDir: dataDirOf(home),
    pid,
    async stop() {
      await session.delete();
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        // already gone
      }
      driver.kill('SIGTERM');
      await new Promise((ok) => (driver.exitCode !== null ? ok() : driver.once('exit', ok)));
    },
  };
}

/** The main window as the X server sees it: {id, width, height, mapped}, or null. */
export function findWindow(title = WINDOW_TITLE) {
  let out;
  try {
    out = execFileSync('/usr/bin/python3', [X11_TOOL, 'find', title]).toString().trim();
  } catch (error) {
    // The tool says "none" and fails when no such window exists.
    if (error.stdout?.toString().trim() === 'none') return null;
    throw error;
  }
  const [id, width, height, state] = out.split(' ');
  return { id: Number(id), width: Number(width), height: Number(height), mapped: state === 'mapped' };
}

/**
 * Where the window is on the screen and its size, with the smallest size it asks a window
 * manager to keep: {x, y, width, height, minWidth, minHeight}, or null.
 */
export function windowPlace(title = WINDOW_TITLE) {
  const out = execFileSync('/usr/bin/python3', [X11_TOOL, 'place', title]).toString().trim();
  if (out === 'none') return null;
  const [x, y, width, height, minWidth, minHeight] = out.split(' ').map(Number);
  return { x, y, width, height, minWidth, minHeight };
}

/** Resizes the window, as a window manager does when the user drags its edge. */
export function resizeWindow(width, height, title = WINDOW_TITLE) {
  execFileSync('/usr/bin/python3', [X11_TOOL, 'resize', title, String(width), String(height)]);
}

/** Moves the window, as a window manager does when the user drags its title bar. */
export function moveWindow(x, y, title = WINDOW_TITLE) {
  execFileSync('/usr/bin/python3', [X11_TOOL, 'move', title, String(x), String(y)]);
}

/** Asks the window to close, as its title-bar button would. */
export function closeWindow(title = WINDOW_TITLE) {
  execFileSync('/usr/bin/python3', [X11_TOOL, 'close', title]);
}

/**
 * Closes the window until it hides. A tray answers the icon's registration a moment
 * after it shows the icon, and until the program knows its icon is held a close leaves
 * the window on screen.
 */
export async function closeUntilHidden(title = WINDOW_TITLE, timeout = 10_000) {
  const end = Date.now() + timeout;
  for (;;) {
    closeWindow(title);
    await new Promise((ok) => setTimeout(ok, 300));
    if (findWindow(title)?.mapped === false) return;
    if (Date.now() > end) throw new Error('timed out waiting for the window to hide');
  }
}

/**
 * Lays another window over the whole screen, as one the user opens on top would; resolves
 * once it is there, with the function that takes it away again.
 */
export async function coverScreen(title = WINDOW_TITLE) {
  const cover = spawn('/usr/bin/python3', [X11_TOOL, 'cover', title], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((ok) => cover.once('exit', ok));
  await new Promise((ok, fail) => {
    cover.stdout.on('data', (data) => {
      if (data.toString().includes('covered')) ok();
    });
    cover.once('exit', (code) => fail(new Error(`the covering window ended (${code}) before it was shown`)));
  });
  return async () => {
    cover.stdin.end();
    await exited;
  };
}

/** What the window shows on the screen, as a base64 PNG. */
export function windowShot(title = WINDOW_TITLE) {
  return execFileSync('/usr/bin/python3', [X11_TOOL, 'shot', title], { maxBuffer: 64 << 20 }).toString();
}

export function isAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/** Script text for the page: sends a raw request over the host channel and resolves with the reply. */
export const RAW_REQUEST = `
  const [body] = args;
  const bridge = window.__SONVALE_HOST__;
  if (!bridge) throw new Error('no host bridge');
  const id = 1e9 + Math.floor(Math.random() * 1e6);
  return await new Promise((ok) => {
    const previous = bridge.receive;
    bridge.receive = (text) => {
      const message = JSON.parse(text);
      if (message.kind === 'reply' && message.id === id) {
        bridge.receive = previous;
        ok(message);
      } else if (previous) previous(text);
    };
    bridge.post(JSON.stringify({ ...body, id }));
  });
`;

// The Windows build under Wine, as the tests drive it: the program (with its page
// stand-in or without), the window probe, and the folders of the prefix's user.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readdirSync, statSync } from 'node:fs';
import { userInfo } from 'node:os';
import { join, relative } from 'node:path';
import { createInterface } from 'node:readline';

export const BUILD = process.env.SONVALE_WINDOWS_BUILD;
export const PROGRAM = join(BUILD, 'sonvale.exe');
export const PROBE = join(BUILD, 'window_probe.exe');
export const WINDOW_TITLE = 'Sonvale 环境音';
export const WINDOW_CLASS = 'Sonvale.MainWindow';
export const APP_ID = 'org.sonvale.Sonvale';
export const RUNTIME_ADDRESS = 'https://go.microsoft.com/fwlink/p/?LinkId=2124703';

export const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

/** The prefix's user folder and the two application-data folders in it. */
export const USER_DIR = join(process.env.WINEPREFIX ?? '', 'drive_c', 'users', userInfo().username);
export const ROAMING = join(USER_DIR, 'AppData', 'Roaming');
export const LOCAL = join(USER_DIR, 'AppData', 'Local');
export const DATA_DIR = join(ROAMING, APP_ID);

// Wine's own processes that a program starts (its desktop, its services) inherit the
// program's standard streams and outlive it: once the program ends, its pipes are let go
// of here, or they would hold the test process open.
function release(child) {
  setTimeout(() => {
    for (const stream of [child.stdin, child.stdout, child.stderr]) stream?.destroy();
  }, 200);
}

/** Runs a Windows program to its end; resolves with its exit code and output. */
export function runWine(args, { env = {}, timeout = 60_000 } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn('wine', args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => (stdout += chunk));
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`${args.join(' ')} did not end within ${timeout} ms`));
    }, timeout);
    child.on('exit', (code) => {
      clearTimeout(timer);
      release(child);
      resolve({ code, stdout, stderr });
    });
  });
}

/** One look of the window probe (tests/shell_win32/window_probe.cpp): its JSON line. */
export async function probe(...args) {
  const { stdout } = await runWine([PROBE, ...args]);
  const line = stdout.trim().split('\n').pop();
  return JSON.parse(line);
}

/** The program started in the background, `env` added to its environment. With `standin`,
 * its page is the stand-in over standard input and output: `send` writes a page message,
 * `nextMessage` waits for one. */
export function startProgram({ args = [], standin = true, program = PROGRAM, env: extra = {} } = {}) {
  const env = { ...process.env, ...extra, ...(standin ? { SONVALE_PAGE_STANDIN: 'stdio' } : {}) };
  const child = spawn('wine', [program, ...args], { env, stdio: ['pipe', 'pipe', 'pipe'] });
  const messages = [];
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  createInterface({ input: child.stdout }).on('line', (line) => {
    let message;
    try {
      message = JSON.parse(line);
    } catch {
      return;
    }
    messages.push(message);
  });
  const exited = new Promise((resolve) =>
    child.on('exit', (code) => {
      release(child);
      resolve(code);
    }),
  );
  return {
    child,
    exited,
    stderr: () => stderr,
    send: (message) => child.stdin.write(`${JSON.stringify(message)}\n`),
    /** The first message so far that `match` accepts, waiting for it up to `timeout`. */
    async nextMessage(match, { timeout = 15_000, what = 'a message for the page' } = {}) {
      const deadline = Date.now() + timeout;
      for (;;) {
        const index = messages.findIndex(match);
        if (index >= 0) return messages.splice(index, 1)[0];
        if (Date.now() > deadline) throw new Error(`no ${what} within ${timeout} ms; stderr: ${stderr}`);
        await sleep(100);
      }
    },
  };
}

/** Waits until `check` resolves to something truthy. */
export async function waitFor(check, { timeout = 15_000, what = 'the condition' } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`${what} did not come within ${timeout} ms`);
    await sleep(200);
  }
}

/** Every file and folder below `root`, relative to it, with the size of each file. */
export function listing(root) {
  const entries = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      const info = statSync(path, { throwIfNoEntry: false });
      if (!info) continue;
      entries.push(`${relative(root, path)}${info.isDirectory() ? '/' : ` ${info.size}`}`);
      if (info.isDirectory()) walk(path);
    }
  };
  if (existsSync(root)) walk(root);
  return entries.sort();
}

/** xdotool, synchronously; its output. */
export function xdotool(...args) {
  return spawnSync('xdotool', args, { encoding: 'utf8' }).stdout.trim();
}

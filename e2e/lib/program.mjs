// Starts the real program as a user would, as a direct child of the test, and only then
// attaches WebKitWebDriver to it (its --target mode). Unlike startApp in app.mjs, the
// test owns the process: it knows its pid and sees its exit code, so quitting from the
// tray can be checked for exit code 0.
import { execFileSync, spawn } from 'node:child_process';
import { connect } from 'node:net';
import { APP_BINARY, dataDirOf, freePort, homeEnv, makeHome } from './app.mjs';
import { WebDriverSession } from './webdriver.mjs';

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

function canConnect(port) {
  return new Promise((ok) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      ok(true);
    });
    socket.once('error', () => ok(false));
  });
}

async function waitUntil(probe, what, timeout = 15_000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (await probe()) return;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

/**
 * Starts the program with `home` as its home and waits until its interface has drawn
 * the category sidebar. Returns {session, pid, home, dataDir, exited, stop, errors};
 * `exited` resolves with {code, signal} when the program ends, `startedAt` is when it was
 * spawned (ms since the epoch), `errors()` what it wrote to its error stream so far (which
 * the test's own error stream shows as well).
 */
export async function launchProgram({ home = makeHome(), env = {}, binary = APP_BINARY } = {}) {
  const inspectorPort = await freePort();
  const startedAt = Date.now();
  const child = spawn(binary, [], {
    env: { ...process.env, ...homeEnv(home), WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}`, ...env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let errors = '';
  child.stderr.on('data', (data) => {
    errors += data;
    process.stderr.write(data);
  });
  const exited = new Promise((ok) => child.once('exit', (code, signal) => ok({ code, signal })));
  let ended = false;
  exited.then(() => (ended = true));

  let driver;
  try {
    await waitUntil(async () => {
      if (ended) throw new Error(`the program ended during start: ${JSON.stringify(await exited)}`);
      return canConnect(inspectorPort);
    }, 'the program to accept automation');

    const driverPort = await freePort();
    driver = spawn('WebKitWebDriver', [`--port=${driverPort}`, `--target=127.0.0.1:${inspectorPort}`], {
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const base = `http://127.0.0.1:${driverPort}`;
    await waitUntil(async () => {
      try {
        return (await fetch(`${base}/status`)).ok;
      } catch {
        return false;
      }
    }, 'WebKitWebDriver to listen');
    // The driver serves this program alone: it goes when the program goes.
    exited.then(() => stopDriver(driver));
    const session = await WebDriverSession.create(base, { 'webkitgtk:browserOptions': {} });
    await session.waitFor(`return document.readyState === 'complete' && document.querySelectorAll('.categoryButton').length > 0;`, {
      timeout: 15_000,
    });

    const program = {
      session,
      pid: child.pid,
      home,
      dataDir: dataDirOf(home),
      startedAt,
      exited,
      get running() {
        return !ended;
      },
      errors: () => errors,
      /** Ends the program if it still runs (SIGTERM), and the driver. */
      async stop() {
        await session.delete();
        if (!ended) {
          child.kill('SIGTERM');
          await Promise.race([exited, sleep(5000)]);
          if (!ended) child.kill('SIGKILL');
          await exited;
        }
        await stopDriver(driver);
      },
    };
    return program;
  } catch (error) {
    if (!ended) child.kill('SIGKILL');
    await stopDriver(driver);
    throw error;
  }
}

/**
 * Starts the program again in `home` while it runs, as a launcher would (with `args`,
 * such as a desktop action's option), and resolves with {code, signal} when this second
 * start ends; fails when it is still running after `timeout` ms.
 */
export async function startAgain(home, args = [], { binary = APP_BINARY, timeout = 10_000 } = {}) {
  const child = spawn(binary, args, { env: { ...process.env, ...homeEnv(home) }, stdio: ['ignore', 'ignore', 'inherit'] });
  const exited = new Promise((ok) => child.once('exit', (code, signal) => ok({ code, signal })));
  const status = await Promise.race([exited, sleep(timeout).then(() => null)]);
  if (status) return status;
  child.kill('SIGKILL');
  await exited;
  throw new Error(`a second start with ${JSON.stringify(args)} did not end within ${timeout} ms`);
}

/** How many processes run `binary` right now. */
export function countPrograms(binary = APP_BINARY) {
  try {
    return execFileSync('pgrep', ['-f', '-x', `${binary}( .*)?`]).toString().trim().split('\n').length;
  } catch {
    return 0; // pgrep exits with 1 when nothing matches
  }
}

async function stopDriver(driver) {
  if (!driver || driver.exitCode !== null || driver.signalCode !== null) return;
  const gone = new Promise((ok) => driver.once('exit', ok));
  driver.kill('SIGTERM');
  await gone;
}

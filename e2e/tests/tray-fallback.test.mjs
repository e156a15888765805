// Without a StatusNotifierWatcher the program still starts and shows an old-style
// (XEmbed) tray icon; it moves to the watcher when one appears and back when it goes.
// While the old-style tray holds the icon, closing hides the window. The program runs
// on its own here, not under WebDriver, so that its exit code is seen.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { APP_BINARY, makeHome, homeEnv, findWindow, closeUntilHidden } from '../lib/app.mjs';
import { startAgain } from '../lib/program.mjs';
import { SniDesktop, XembedTray, eventually } from '../tools/tray-desktop.mjs';

let xembed;
let desktop;
let program;
let exited;
let home;

before(async () => {
  xembed = await XembedTray.start();
  home = makeHome();
  program = spawn(APP_BINARY, [], {
    env: { ...process.env, ...homeEnv(home) },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  exited = new Promise((ok) => program.once('exit', (code, signal) => ok({ code, signal })));
});

after(async () => {
  if (program.exitCode === null && program.signalCode === null) program.kill('SIGTERM');
  await exited;
  await desktop?.stop();
  await xembed?.stop();
});


test('with no watcher on the bus the program starts and docks an old-style icon', async () => {
  await Promise.race([
    xembed.docked(),
    exited.then((status) => assert.fail(`the program ended: ${JSON.stringify(status)}`)),
  ]);
  await eventually(() => findWindow()?.mapped, { timeout: 20_000, what: 'the main window' });
  await eventually(async () => (await xembed.shown()) === true, { what: 'the old-style icon to show' });
});

test('while the old-style tray holds the icon, close hides the window and a second start shows it', async () => {
  await closeUntilHidden();
  assert.deepEqual(await startAgain(home), { code: 0, signal: null });
  await eventually(() => findWindow()?.mapped, { what: 'the window to come back' });
});

test('a watcher started later that first refuses the item as an unknown object still gets it', async () => {
  // As after a panel restart: the watcher owns its name a moment before it offers its
  // object, so the first registration fails.
  desktop = await SniDesktop.start({ refuseFirst: 2 });
  await desktop.waitForItem();
  assert.equal(await desktop.refused(), 2);
  await eventually(async () => (await xembed.shown()) === false, { what: 'the old-style icon to hide' });
  await desktop.stop();
  await eventually(async () => (await xembed.shown()) === true, { what: 'the old-style icon to come back' });
});

test('the icon follows a watcher that appears, goes and comes back', async () => {
  desktop = await SniDesktop.start();
  await desktop.waitForItem();
  await eventually(async () => (await xembed.shown()) === false, { what: 'the old-style icon to hide' });

  await desktop.stop();
  await eventually(async () => (await xembed.shown()) === true, { what: 'the old-style icon to come back' });

  desktop = await SniDesktop.start();
  await desktop.waitForItem();
  await eventually(async () => (await xembed.shown()) === false, { what: 'the old-style icon to hide again' });

  // The menu works through the new watcher: quit ends the program with exit code 0. The
  // menu is laid out afresh once the new host holds the icon: an item read just before
  // that may be gone, so the menu is read again until the click lands.
  await eventually(async () => {
    const quit = (await desktop.menu()).find((entry) => entry.label === '退出');
    return desktop.click(quit.id).then(() => true, () => false);
  }, { what: 'quit through the new watcher' });
  assert.deepEqual(await exited, { code: 0, signal: null });
});

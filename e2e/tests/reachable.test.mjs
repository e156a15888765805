// Never out of reach: closing the window hides it only while a tray holds the icon (a
// watcher with no host to show it holds nothing), a tray that goes brings a hidden window
// back, and starting the program again (plainly or through the desktop entry's "显示窗口")
// shows the window of the one running program.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { closeUntilHidden, closeWindow, findWindow } from '../lib/app.mjs';
import { countPrograms, launchProgram, startAgain } from '../lib/program.mjs';
import { SniDesktop, eventually, sleep } from '../tools/tray-desktop.mjs';

let desktop;
let program;

const mapped = () => findWindow()?.mapped;

before(async () => {
  desktop = await SniDesktop.start();
  program = await launchProgram();
  await desktop.waitForItem();
});

after(async () => {
  await program?.stop();
  await desktop?.stop();
});

test('while a watcher holds the icon, close hides; a second start shows the window and exits with code 0', async () => {
  await closeUntilHidden();
  assert.deepEqual(await startAgain(program.home), { code: 0, signal: null });
  await eventually(async () => mapped() === true, { what: 'the window to come back' });
  assert.equal(countPrograms(), 1);
  assert.ok(program.running);
});

test('a watcher that goes while the window is hidden brings it back, and close then keeps it', async () => {
  await closeUntilHidden();
  await desktop.stop();
  desktop = null;
  await eventually(async () => mapped() === true, { what: 'the window to come back when the tray goes' });

  closeWindow();
  await sleep(1000);
  assert.equal(mapped(), true, 'without a tray the window stays on screen');
  assert.ok(program.running);
});

test('with a watcher again, close hides; the desktop entry\'s "显示窗口" shows the window', async () => {
  desktop = await SniDesktop.start();
  await desktop.waitForItem();
  await closeUntilHidden();
  assert.deepEqual(await startAgain(program.home, ['--show-window']), { code: 0, signal: null });
  await eventually(async () => mapped() === true, { what: 'the window to show' });
  assert.equal(countPrograms(), 1);
});

test('a watcher with no host is no tray: close keeps the window until a host registers, and the host going brings it back', async () => {
  await desktop.stop();
  desktop = await SniDesktop.start({ host: false });
  await desktop.waitForItem();
  await sleep(500); // the watcher's answer to the registration has arrived
  closeWindow();
  await sleep(1000);
  assert.equal(mapped(), true, 'no icon is shown anywhere, so the window stays on screen');

  await desktop.setHost(true);
  await closeUntilHidden();
  await desktop.setHost(false);
  await eventually(async () => mapped() === true, { what: 'the window to come back when the host goes' });
  assert.ok(program.running);
});

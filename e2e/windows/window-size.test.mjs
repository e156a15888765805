// The window's smallest size, and its size and place kept in the roaming folder
// ("window.json") across a restart, through the shell with its page stand-in.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { DATA_DIR, WINDOW_CLASS, probe, startProgram, waitFor } from './lib/wine.mjs';

const PLACEMENTS = join(DATA_DIR, 'window.json');
const MIN_WIDTH = 480;
const MIN_HEIGHT = 520;

async function start() {
  const program = startProgram();
  await program.nextMessage((m) => m.standin === 'document', { timeout: 30_000, what: 'the document load' });
  await waitFor(async () => (await probe('window', WINDOW_CLASS)).visible, { what: 'the window' });
  return program;
}

async function quit(program) {
  program.send({ kind: 'invoke', id: 1, cmd: 'quit' });
  assert.equal(await program.exited, 0);
}

const kept = () => (existsSync(PLACEMENTS) ? JSON.parse(readFileSync(PLACEMENTS, 'utf8')).main : undefined);
const placeOf = ({ x, y, width, height }) => ({ x, y, width, height });

test('the window is never smaller than its minimum, and opens where and as large as it was left', async () => {
  rmSync(PLACEMENTS, { force: true });
  let program = await start();
  let placed;
  try {
    await probe('place', WINDOW_CLASS, '40', '30', '200', '150');
    const squeezed = await probe('window', WINDOW_CLASS);
    assert.ok(squeezed.width >= MIN_WIDTH && squeezed.height >= MIN_HEIGHT, JSON.stringify(squeezed));

    // Every move reaches the view (the web view places its pop-ups by it).
    const moved = (timeout) => program.nextMessage((m) => m.standin === 'moved', { timeout, what: 'the move at the view' });
    while (await moved(0).catch(() => false));
    await probe('place', WINDOW_CLASS, '70', '60', '900', '700');
    await moved();
    placed = placeOf(await probe('window', WINDOW_CLASS));
    // Written once the changes have settled, half a second after the last.
    await waitFor(() => kept()?.width === placed.width, { what: 'the placement in window.json' });
    assert.deepEqual(kept(), { ...placed, maximised: false });
  } finally {
    await quit(program);
  }

  program = await start();
  try {
    assert.deepEqual(placeOf(await probe('window', WINDOW_CLASS)), placed);
  } finally {
    await quit(program);
  }
});

// What the program writes, through the shell with its page stand-in: the sound pack
// fetched over WinHTTP from the test server (trusting only the test authority) and
// unpacked into the roaming folder with the marker last, and the store, which a kill
// in the middle of a save leaves whole.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { startPackServer } from '../lib/pack-server.mjs';
import { DATA_DIR, PROGRAM, sleep, startProgram } from './lib/wine.mjs';

const SOUNDS = join(DATA_DIR, 'sounds');
const MARKER = 'silence.wav';
const STORE = join(DATA_DIR, 'sonvale.v1.json');

function filesBelow(dir) {
  return readdirSync(dir, { recursive: true })
    .map((name) => join(dir, name))
    .filter((path) => statSync(path).isFile());
}

async function invoke(program, id, cmd) {
  program.send({ kind: 'invoke', id, cmd, args: {} });
  return program.nextMessage((m) => m.kind === 'reply' && m.id === id, { timeout: 120_000, what: `the answer to ${cmd}` });
}

test('the pack comes over WinHTTP and is unpacked into the roaming folder, its marker last', async () => {
  const server = await startPackServer({ serve: true, bytesPerSecond: 0 }, PROGRAM);
  const program = startProgram();
  try {
    await program.nextMessage((m) => m.standin === 'document', { timeout: 30_000 });
    const before = await invoke(program, 1, 'sounds_status');
    assert.equal(before.value.installed, false);

    const reply = await invoke(program, 2, 'install_sounds');
    assert.equal(reply.ok, true, JSON.stringify(reply));
    assert.equal(server.requests.length, 1);
    const status = await invoke(program, 3, 'sounds_status');
    assert.equal(status.value.installed, true);
    assert.match(status.value.sounds_dir, /^C:\\users\\.*\\AppData\\Roaming\\org\.sonvale\.Sonvale\\sounds$/);

    const files = filesBelow(SOUNDS);
    const marker = files.find((path) => path.endsWith(MARKER));
    assert.ok(marker, 'the marker is there');
    assert.ok(files.length > 1, 'and the recordings');
    const markerTime = statSync(marker).mtimeMs;
    for (const path of files) assert.ok(statSync(path).mtimeMs <= markerTime, `${path} was written before the marker`);
  } finally {
    program.child.kill('SIGKILL');
    await server.close();
  }
});

test('a kill in the middle of a save leaves the store whole: the one before or the new one', async () => {
  const big = 'x'.repeat(4 << 20);  // long enough for the write to take a while
  let lastSaved = 0;
  for (let round = 1; round <= 4; round++) {
    const program = startProgram();
    await program.nextMessage((m) => m.standin === 'document', { timeout: 30_000 });
    program.send({ kind: 'facility', id: 1, op: 'store.load', args: { name: 'sonvale.v1.json' } });
    program.send({ kind: 'facility', id: 2, op: 'store.set', args: { name: 'sonvale.v1.json', key: 'round', value: round } });
    program.send({ kind: 'facility', id: 3, op: 'store.set', args: { name: 'sonvale.v1.json', key: 'filler', value: big } });
    program.send({ kind: 'facility', id: 4, op: 'store.save', args: { name: 'sonvale.v1.json' } });
    await program.nextMessage((m) => m.kind === 'reply' && m.id === 3);
    await sleep(round * 15);
    program.child.kill('SIGKILL');
    await program.exited;
    await sleep(500);  // the Windows process ends after the Wine launcher
    if (!existsSync(STORE)) continue;  // killed before the first save got anywhere
    // Whole: it reads as JSON, and holds a round saved so far (a killed save keeps the one
    // before), never an older one than last time, with all of its filler.
    const saved = JSON.parse(readFileSync(STORE, 'utf8'));
    if (saved.round === undefined) continue;
    assert.ok(saved.round >= lastSaved && saved.round <= round, `round ${round}: the store holds ${saved.round}`);
    assert.equal(saved.filler.length, big.length);
    lastSaved = saved.round;
  }
});

// The end of the session as the system brings it (sign-out, shutdown) and the Restart
// Manager's request to close (an installer replacing the program): the program agrees,
// writes its stores and takes its tray icon away before it answers, since the process
// may be ended at any moment after that, then ends by itself.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { DATA_DIR, WINDOW_CLASS, probe, startProgram, waitFor } from './lib/wine.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const ENDSESSION_CLOSEAPP = 0x1;
const ENDSESSION_LOGOFF = 0x80000000;
const STORE = join(DATA_DIR, 'sonvale.v1.json');

let tray;

before(async () => {
  const child = spawn('/usr/bin/python3', [join(here, '..', 'tools', 'xembed_tray.py')], { stdio: ['pipe', 'pipe', 'inherit'] });
  const events = [];
  createInterface({ input: child.stdout }).on('line', (line) => events.push(JSON.parse(line)));
  tray = { child, events };
  await waitFor(() => events.some((e) => e.ready), { what: 'the stand-in tray' });
});

after(() => tray?.child.stdin.end());

async function trayShowsIcon() {
  const asked = tray.events.length;
  tray.child.stdin.write('shown\n');
  return (await waitFor(() => tray.events.slice(asked).find((e) => 'shown' in e), { what: "the tray's answer" })).shown;
}

for (const [why, flags] of [
  ['a sign-out', ENDSESSION_LOGOFF],
  ["the Restart Manager's close", ENDSESSION_CLOSEAPP],
]) {
  test(`${why}: the store is written and the icon gone when the program answers; then it ends`, async () => {
    rmSync(STORE, { force: true });
    const docked = tray.events.filter((e) => e.dock).length;
    const program = startProgram();
    try {
      await program.nextMessage((m) => m.standin === 'document', { timeout: 30_000, what: 'the document load' });
      await waitFor(() => tray.events.filter((e) => e.dock).length > docked, { what: 'the tray icon docking' });
      assert.equal(await trayShowsIcon(), true);
      program.send({ kind: 'facility', id: 1, op: 'store.load', args: { name: 'sonvale.v1.json' } });
      program.send({ kind: 'facility', id: 2, op: 'store.set', args: { name: 'sonvale.v1.json', key: 'volume', value: 0.3 } });
      await program.nextMessage((m) => m.kind === 'reply' && m.id === 2 && m.ok);

      assert.equal((await probe('endsession', WINDOW_CLASS, String(flags))).agreed, true);
      // Looked at once the program has answered, whether or not it has ended yet.
      assert.ok(existsSync(STORE), 'the store is written');
      assert.equal(JSON.parse(readFileSync(STORE, 'utf8')).volume, 0.3);
      assert.equal(await trayShowsIcon(), false, 'the icon is gone');
      assert.equal(await program.exited, 0);
    } finally {
      if (program.child.exitCode === null) program.child.kill('SIGKILL');
    }
  });
}

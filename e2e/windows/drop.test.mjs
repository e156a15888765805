// Files dropped on the window, through the shell with its page stand-in: the page hands
// a drop's files over with its message (as WebView2 hands over a message's additional
// objects), and import_dropped_sounds takes them into the roaming folder's my-sounds,
// once.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { DATA_DIR, USER_DIR, startProgram } from './lib/wine.mjs';

test('the files handed over with a drop are imported as the user’s own sounds, once', async () => {
  const music = join(USER_DIR, 'Music');
  mkdirSync(music, { recursive: true });
  // An MP3 by its first bytes (what the import looks at), and a text file beside it.
  const sound = Buffer.concat([Buffer.from('ID3\x04\x00\x00\x00\x00\x00\x00'), Buffer.alloc(2000, 0x55)]);
  writeFileSync(join(music, '雨声 夜.mp3'), sound);
  writeFileSync(join(music, 'notes.txt'), 'not a sound');
  const windowsPath = (name) => `C:\\users\\${USER_DIR.split('/').pop()}\\Music\\${name}`;

  const program = startProgram();
  try {
    await program.nextMessage((m) => m.standin === 'document', { timeout: 30_000 });
    program.send({ standin: 'files', paths: [windowsPath('雨声 夜.mp3'), windowsPath('notes.txt')] });
    program.send({ kind: 'invoke', id: 1, cmd: 'import_dropped_sounds', args: {} });
    const reply = await program.nextMessage((m) => m.kind === 'reply' && m.id === 1, { what: 'the import' });
    assert.equal(reply.ok, true, JSON.stringify(reply));
    assert.deepEqual(reply.value.added.map((added) => added.name), ['雨声 夜']);
    assert.equal(reply.value.errors.length, 1, 'the text file is refused');
    const kept = join(DATA_DIR, 'my-sounds', reply.value.added[0].file);
    assert.ok(existsSync(kept), `${kept} is there`);
    assert.deepEqual(readFileSync(kept), sound);

    // The files went with that drop alone.
    program.send({ kind: 'invoke', id: 2, cmd: 'import_dropped_sounds', args: {} });
    const again = await program.nextMessage((m) => m.kind === 'reply' && m.id === 2, { what: 'the second import' });
    assert.deepEqual(again.value, { added: [], errors: [] });
  } finally {
    program.child.kill('SIGKILL');
  }
});

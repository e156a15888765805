// The program speaks the user's UI language before any page: on a system whose UI
// language is English (Wine's, where the locale of messages names none) the dialog that
// says the web engine is missing is English. The other tests run with Chinese (see run).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { RUNTIME_ADDRESS, probe, startProgram } from './lib/wine.mjs';

test('on an English system the dialog without a web engine is English', async () => {
  const program = startProgram({ standin: false, env: { LC_MESSAGES: 'C.UTF-8' } });
  try {
    const dialog = await probe('dialog', 'Sonvale Ambient Sounds');
    assert.equal(dialog.dialog, true, 'the dialog appears');
    assert.match(dialog.text, /^Sonvale needs the Microsoft Edge WebView2 Runtime to show its window/);
    assert.ok(dialog.text.includes(RUNTIME_ADDRESS), dialog.text);
    assert.match(dialog.text, /Error code: 0x80070002$/);
    assert.equal(await program.exited, 2);
  } finally {
    program.child.kill('SIGKILL');
  }
});

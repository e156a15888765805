// Without the WebView2 runtime (Wine has none) the program shows one dialog that says so,
// where to get the runtime and the error code, writes nothing and ends with code 2.
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { PROGRAM, RUNTIME_ADDRESS, USER_DIR, WINDOW_TITLE, listing, probe, runWine, startProgram } from './lib/wine.mjs';

test('without the runtime: one dialog, the address and the code, nothing written, exit code 2', async () => {
  const before = listing(USER_DIR);
  const program = startProgram({ standin: false });
  try {
    const dialog = await probe('dialog', WINDOW_TITLE);
    assert.equal(dialog.dialog, true, 'the dialog appears');
    assert.match(dialog.text, /Microsoft Edge WebView2 运行时/);
    assert.ok(dialog.text.includes(RUNTIME_ADDRESS), dialog.text);
    assert.match(dialog.text, /错误代码：0x80070002/);
    assert.equal(await program.exited, 2);
  } finally {
    program.child.kill('SIGKILL');
  }
  assert.deepEqual(listing(USER_DIR), before, 'nothing is written below the user folder');
});

test('with a runtime too old for the loader: the dialog says it is too old and names its version', async () => {
  // Where the runtime's installer lists a per-user runtime.
  const key = 'HKCU\\Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}';
  assert.equal((await runWine(['reg', 'add', key, '/v', 'pv', '/t', 'REG_SZ', '/d', '86.0.616.0', '/f'])).code, 0);
  try {
    const program = startProgram({ standin: false });
    try {
      const dialog = await probe('dialog', WINDOW_TITLE);
      assert.match(dialog.text, /WebView2 运行时（版本 86\.0\.616\.0）太旧/);
      assert.doesNotMatch(dialog.text, /没有安装/);
      assert.ok(dialog.text.includes(RUNTIME_ADDRESS), dialog.text);
      assert.equal(await program.exited, 2);
    } finally {
      program.child.kill('SIGKILL');
    }
  } finally {
    await runWine(['reg', 'delete', key, '/f']);
  }
});

test('without the loader beside it: the dialog asks for a new installation', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'sonvale-no-loader-'));
  try {
    copyFileSync(PROGRAM, join(dir, 'sonvale.exe'));
    const program = startProgram({ standin: false, program: join(dir, 'sonvale.exe') });
    try {
      const dialog = await probe('dialog', WINDOW_TITLE);
      assert.match(dialog.text, /缺少 WebView2Loader\.dll/);
      assert.match(dialog.text, /重新安装 Sonvale/);
      assert.match(dialog.text, /错误代码：0x8007007E/);
      assert.equal(await program.exited, 2);
    } finally {
      program.child.kill('SIGKILL');
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

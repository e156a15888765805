// The per-user installer in a Wine prefix: it installs without administrator rights, the
// program starts from where it went (to the dialog without a web engine), and the
// uninstaller removes it and leaves the user's data folder.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { BUILD, DATA_DIR, LOCAL, ROAMING, WINDOW_TITLE, probe, runWine, startProgram, waitFor } from './lib/wine.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const INSTALL_DIR = join(LOCAL, 'Programs', 'Sonvale');
const START_MENU_LINK = join(ROAMING, 'Microsoft', 'Windows', 'Start Menu', 'Programs', 'Sonvale.lnk');
const UNINSTALL_KEY = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\org.sonvale.Sonvale';

const uninstallEntry = async () => (await runWine(['reg', 'query', UNINSTALL_KEY, '/v', 'DisplayName'])).stdout;

test('installs per user, starts from there, uninstalls and leaves the data folder', async () => {
  const out = mkdtempSync(join(tmpdir(), 'sonvale-packages-'));
  try {
    const [setup, portable] = execFileSync(join(here, '..', '..', 'packaging', 'windows', 'make-packages'), [BUILD, out, '0.0.0'], {
      encoding: 'utf8',
    })
      .trim()
      .split('\n');
    assert.ok(existsSync(portable), 'the portable zip is made too');
    const listed = execFileSync('unzip', ['-Z1', portable], { encoding: 'utf8' }).trim().split('\n').sort();
    assert.deepEqual(listed, ['Sonvale/', 'Sonvale/WebView2Loader.dll', 'Sonvale/sonvale.exe']);

    assert.equal((await runWine([setup, '/S'])).code, 0);
    for (const file of ['sonvale.exe', 'WebView2Loader.dll', 'uninstall.exe'])
      assert.ok(existsSync(join(INSTALL_DIR, file)), `${file} is installed`);
    assert.ok(existsSync(START_MENU_LINK), 'the Start menu has an entry');
    // reg prints in the console's code page, where the Chinese part of the name is lost.
    assert.match(await uninstallEntry(), /DisplayName\s+REG_SZ\s+Sonvale /);

    const program = startProgram({ standin: false, program: join(INSTALL_DIR, 'sonvale.exe') });
    try {
      assert.equal((await probe('dialog', WINDOW_TITLE)).dialog, true);
      assert.equal(await program.exited, 2);
    } finally {
      program.child.kill('SIGKILL');
    }

    // The user's data stays, as the Debian package leaves it.
    mkdirSync(join(DATA_DIR, 'sounds'), { recursive: true });
    writeFileSync(join(DATA_DIR, 'sonvale.v1.json'), '{}');
    // The uninstaller copies itself away and works from there: its removal is waited for.
    assert.equal((await runWine([join(INSTALL_DIR, 'uninstall.exe'), '/S'])).code, 0);
    await waitFor(() => !existsSync(INSTALL_DIR), { timeout: 30_000, what: 'the program folder going' });
    assert.ok(!existsSync(START_MENU_LINK), 'the Start menu entry is gone');
    assert.doesNotMatch(await uninstallEntry(), /Sonvale/);
    assert.ok(existsSync(join(DATA_DIR, 'sonvale.v1.json')), 'the data folder stays');
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
});

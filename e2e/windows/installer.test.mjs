// The per-user installer in a Wine prefix: it installs without administrator rights, with
// the sound library in sounds\ beside the program (the portable zip holds it too), the
// program starts from where it went (to the dialog without a web engine; with its page
// stand-in it plays from the shipped library), and the uninstaller removes it all and
// leaves the user's data folder.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { BUILD, DATA_DIR, LOCAL, ROAMING, WINDOW_CLASS, WINDOW_TITLE, listing, probe, runWine, startProgram, waitFor } from './lib/wine.mjs';

const here = dirname(fileURLToPath(import.meta.url));
// The library as the sound designer renders it (scripts/test renders it first); the test
// build carries none of its own.
const LIBRARY = process.env.SONVALE_SOUND_LIBRARY ?? join(here, '..', '..', 'build', 'sound-library', 'sounds');
const INSTALL_DIR = join(LOCAL, 'Programs', 'Sonvale');
const START_MENU_LINK = join(ROAMING, 'Microsoft', 'Windows', 'Start Menu', 'Programs', 'Sonvale.lnk');
const UNINSTALL_KEY = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\org.sonvale.Sonvale';

const uninstallEntry = async () => (await runWine(['reg', 'query', UNINSTALL_KEY, '/v', 'DisplayName'])).stdout;

test('installs per user, starts from there, uninstalls and leaves the data folder', async () => {
  const out = mkdtempSync(join(tmpdir(), 'sonvale-packages-'));
  try {
    assert.ok(existsSync(join(LIBRARY, 'silence.wav')),
      `no rendered library at ${LIBRARY}: render it with tools/sound-design/sound-design render`);
    // A copy, which a render running meanwhile cannot change under the test.
    const sounds = join(out, 'sounds');
    cpSync(LIBRARY, sounds, { recursive: true });
    const library = listing(sounds);
    const [setup, portable] = execFileSync(join(here, '..', '..', 'packaging', 'windows', 'make-packages'), [BUILD, out, '0.0.0', sounds], {
      encoding: 'utf8',
    })
      .trim()
      .split('\n');
    assert.ok(existsSync(portable), 'the portable zip is made too');
    const listed = execFileSync('unzip', ['-Z1', portable], { encoding: 'utf8' }).trim().split('\n').sort();
    const shipped = library.map((entry) => `Sonvale/sounds/${entry.replace(/ \d+$/, '')}`);
    assert.deepEqual(listed, ['Sonvale/', 'Sonvale/WebView2Loader.dll', 'Sonvale/sonvale.exe', 'Sonvale/sounds/', ...shipped].sort());

    assert.equal((await runWine([setup, '/S'])).code, 0);
    for (const file of ['sonvale.exe', 'WebView2Loader.dll', 'uninstall.exe'])
      assert.ok(existsSync(join(INSTALL_DIR, file)), `${file} is installed`);
    assert.deepEqual(listing(join(INSTALL_DIR, 'sounds')), library, 'the library is installed beside the program, whole');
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
    // Where no pack was downloaded, the program's sounds are the shipped ones. The tests
    // share one prefix, and an earlier one may have installed a pack there.
    rmSync(join(DATA_DIR, 'sounds'), { recursive: true, force: true });
    const standin = startProgram({ program: join(INSTALL_DIR, 'sonvale.exe') });
    try {
      await standin.nextMessage((m) => m.standin === 'document', { timeout: 30_000 });
      standin.send({ kind: 'invoke', id: 1, cmd: 'sounds_status', args: {} });
      const status = await standin.nextMessage((m) => m.kind === 'reply' && m.id === 1, { what: 'the status' });
      assert.deepEqual(Object.keys(status.value), ['installed', 'sounds_dir']);
      assert.equal(status.value.installed, true);
      assert.match(status.value.sounds_dir, /^C:\\users\\[^\\]+\\AppData\\Local\\Programs\\Sonvale\\sounds$/);
    } finally {
      standin.child.kill('SIGKILL');
      await standin.exited;
    }
    // The Windows process ends after the Wine launcher; the uninstaller refuses to run beside it.
    await waitFor(async () => !(await probe('window', WINDOW_CLASS)).exists, { what: 'the program to end' });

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

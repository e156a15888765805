// The program with a test double of WebView2Loader.dll beside it (tests/shell_win32/
// webview2_double, built into the Windows test build), in place of the runtime Wine lacks:
// the web view's side of the program as the engine meets it. The double records what the
// program asks of the engine and acts as the page and the engine when the test says so.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { BUILD, DATA_DIR, PROGRAM, USER_DIR, startProgram } from './lib/wine.mjs';

const VK_MEDIA_PLAY_PAUSE = 0xb3;

const DOCUMENT = 'sonvale://localhost/index.html';
const dir = mkdtempSync(join(tmpdir(), 'sonvale-webview2-double-'));
let program;

const recorded = (what, match = () => true) => (m) => m.double === what && match(m);
const posted = (match) => recorded('posted', (m) => match(JSON.parse(m.text)));

/** Sends a message from the page (by default from the document the view shows). */
function fromPage(message, source) {
  program.send({ page: 'message', text: JSON.stringify(message), ...(source ? { source } : {}) });
}

before(async () => {
  copyFileSync(PROGRAM, join(dir, 'sonvale.exe'));
  copyFileSync(join(BUILD, 'webview2-double', 'WebView2Loader.dll'), join(dir, 'WebView2Loader.dll'));
  program = startProgram({ standin: false, program: join(dir, 'sonvale.exe') });
  await program.nextMessage(recorded('navigate', (m) => m.uri === DOCUMENT), { timeout: 30_000, what: 'the document' });
});

after(() => {
  program?.child.kill('SIGKILL');
  rmSync(dir, { recursive: true, force: true });
});

test('the page channel: the document’s messages are answered, a foreign page’s never', async () => {
  const script = await program.nextMessage(recorded('script'));
  assert.match(script.text, /__SONVALE_HOST__/);
  assert.match(script.text, /location\.href\.startsWith\('sonvale:\/\/localhost\/'\)/);

  fromPage({ kind: 'invoke', id: 1, cmd: 'sounds_status', args: {} });
  const reply = await program.nextMessage(posted((m) => m.kind === 'reply' && m.id === 1), { what: 'the reply' });
  assert.equal(JSON.parse(reply.text).ok, true, reply.text);

  fromPage({ kind: 'invoke', id: 2, cmd: 'sounds_status', args: {} }, 'https://example.com/');
  fromPage({ kind: 'emit', event: 'test://ping', payload: '雨声' });
  const pong = await program.nextMessage(posted((m) => m.event === 'test://pong'), { what: 'the pong' });
  assert.equal(JSON.parse(pong.text).payload, '雨声');
  await assert.rejects(program.nextMessage(posted((m) => m.id === 2), { timeout: 1000 }), /no a message/,
    'no answer to the foreign page');
});

test('the view stays on the document, opens no window, and has no browser menu or keys', async () => {
  const cases = [
    { uri: DOCUMENT, frame: false, cancelled: false },
    { uri: 'about:blank', frame: true, cancelled: false },
    { uri: 'file:///C:/windows/win.ini', frame: false, cancelled: true },
    { uri: 'sonvale://localhostx/index.html', frame: true, cancelled: true },
  ];
  for (const c of cases) {
    program.send({ page: 'navigate', uri: c.uri, frame: c.frame });
    const seen = await program.nextMessage(recorded('navigation', (m) => m.uri === c.uri));
    assert.equal(seen.cancelled, c.cancelled, c.uri);
  }
  program.send({ page: 'open', uri: 'file:///C:/windows/win.ini' });
  assert.equal((await program.nextMessage(recorded('new_window'))).handled, true, 'handled, and no window given');

  program.send({ page: 'settings' });
  const settings = await program.nextMessage(recorded('settings'));
  assert.deepEqual(
    [settings.AreDefaultContextMenusEnabled, settings.AreBrowserAcceleratorKeysEnabled, settings.IsStatusBarEnabled,
      settings.IsZoomControlEnabled, settings.AreDevToolsEnabled],
    [false, false, false, false, false]);
});

test('resources: the document, and a data-folder file in byte ranges', async () => {
  const filters = [];
  for (;;) {
    const filter = await program.nextMessage(recorded('filter'), { timeout: 1000 }).catch(() => null);
    if (!filter) break;
    filters.push(filter.uri);
  }
  assert.deepEqual(filters.sort(), ['sonvale-file://localhost/*', 'sonvale://localhost/*']);

  program.send({ page: 'request', uri: DOCUMENT });
  const page = await program.nextMessage(recorded('response', (m) => m.uri === DOCUMENT));
  assert.equal(page.status, 200);
  assert.match(page.headers, /Content-Type: text\/html/i);
  assert.match(page.body, /<html/i);

  const folder = join(DATA_DIR, 'my-sounds');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'range.mp3'), 'ID3 0123456789');
  const windowsPath = `C:\\users\\${USER_DIR.split('/').pop()}\\AppData\\Roaming\\org.sonvale.Sonvale\\my-sounds\\range.mp3`;
  const uri = `sonvale-file://localhost/${encodeURIComponent(windowsPath)}`;
  program.send({ page: 'request', uri, range: 'bytes=4-7' });
  const part = await program.nextMessage(recorded('response', (m) => m.uri === uri));
  assert.equal(part.status, 206, JSON.stringify(part));
  assert.match(part.headers, /Content-Range: bytes 4-7\/14/i);
  assert.equal(part.body, '0123');

  const outside = `sonvale-file://localhost/${encodeURIComponent('C:\\windows\\win.ini')}`;
  program.send({ page: 'request', uri: outside });
  const refused = await program.nextMessage(recorded('response', (m) => m.uri === outside));
  assert.notEqual(refused.status, 200, 'nothing outside the readable folders');
});

test('a drop’s files handed over with the page’s message are imported', async () => {
  const music = join(USER_DIR, 'Music');
  mkdirSync(music, { recursive: true });
  writeFileSync(join(music, '海浪.mp3'), Buffer.concat([Buffer.from('ID3\x04\x00'), Buffer.alloc(1000, 7)]));
  const path = `C:\\users\\${USER_DIR.split('/').pop()}\\Music\\海浪.mp3`;
  program.send({
    page: 'message',
    text: JSON.stringify({ kind: 'invoke', id: 20, cmd: 'import_dropped_sounds', args: {} }),
    files: [path],
  });
  const reply = JSON.parse((await program.nextMessage(posted((m) => m.id === 20), { what: 'the import' })).text);
  assert.equal(reply.ok, true, JSON.stringify(reply));
  assert.deepEqual(reply.value.added.map((added) => added.name), ['海浪']);
});

test('the play/pause key while the page has the keyboard plays and pauses, and the page never sees it', async () => {
  fromPage({ kind: 'emit', event: 'ui://mix_empty', payload: false });
  fromPage({ kind: 'emit', event: 'ui://playing', payload: true });
  program.send({ page: 'key', key: VK_MEDIA_PLAY_PAUSE });
  assert.equal((await program.nextMessage(recorded('key', (m) => !m.up))).handled, true);
  await program.nextMessage(posted((m) => m.event === 'tray://set_playing' && m.payload === false), { what: 'pause' });
  program.send({ page: 'key', key: VK_MEDIA_PLAY_PAUSE, up: true });
  assert.equal((await program.nextMessage(recorded('key', (m) => m.up))).handled, true, 'its release is kept too');
  program.send({ page: 'key', key: 0x41 /* A */ });
  assert.equal((await program.nextMessage(recorded('key', (m) => !m.up))).handled, false, 'other keys reach the page');
});

test('a page process that ends is replaced: the document is shown again', async () => {
  program.send({ page: 'crash' });
  await program.nextMessage(recorded('navigate', (m) => m.uri === DOCUMENT), { what: 'the document again' });
  // A hang alone leaves the page as it is.
  program.send({ page: 'crash', kind: 2 /* RENDER_PROCESS_UNRESPONSIVE */ });
  await assert.rejects(program.nextMessage(recorded('navigate'), { timeout: 1500 }));
  fromPage({ kind: 'invoke', id: 9, cmd: 'sounds_status', args: {} });
  await program.nextMessage(posted((m) => m.id === 9), { what: 'the reply after the reload' });
});

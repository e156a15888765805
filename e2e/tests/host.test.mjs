// The host as a user and the page meet it: the window, the document, commands, events,
// file serving, a second start, closing and the store.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync, existsSync, readFileSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { startApp, findWindow, closeWindow, isAlive, RAW_REQUEST, WINDOW_TITLE } from '../lib/app.mjs';
import { countPrograms, startAgain } from '../lib/program.mjs';

let app;

before(async () => {
  app = await startApp();
});

after(async () => {
  await app?.stop();
});

test('the main window shows the interface document at 800 × 600', async () => {
  const window = findWindow();
  assert.ok(window, 'a window titled with the product name exists');
  assert.equal(window.mapped, true);
  assert.deepEqual([window.width, window.height], [800, 600]);
  assert.equal(await app.session.title(), WINDOW_TITLE);
  assert.match(await app.session.url(), /^sonvale:\/\/localhost\//);
  assert.equal(await app.session.execute(`return document.documentElement.lang;`), 'zh-CN');
});

test('commands answer by their exact name only', async () => {
  const status = await app.session.execute(RAW_REQUEST, { kind: 'invoke', cmd: 'sounds_status', args: {} });
  assert.equal(status.ok, true, JSON.stringify(status));
  assert.deepEqual(Object.keys(status.value), ['installed', 'sounds_dir']);
  assert.equal(status.value.installed, false);
  assert.equal(status.value.sounds_dir, join(app.dataDir, 'sounds'));
  for (const cmd of ['Sounds_Status', 'SOUNDS_STATUS', 'no_such_command']) {
    const reply = await app.session.execute(RAW_REQUEST, { kind: 'invoke', cmd, args: {} });
    assert.equal(reply.ok, false, cmd);
    assert.match(reply.error, /not found/);
  }
});

test('events travel from the page to a host listener and back', async () => {
  // Text a script literal would have to escape crosses unchanged.
  const payload = { text: '你好 "quoted" \\ back\nslash \u2028\u2029 </script> 🎧', n: 1.5 };
  const received = await app.session.execute(
    `const [payload] = args;
     const bridge = window.__SONVALE_HOST__;
     return await new Promise((ok) => {
       const previous = bridge.receive;
       bridge.receive = (text) => {
         const message = JSON.parse(text);
         if (message.kind === 'event' && message.event === 'test://pong') { bridge.receive = previous; ok(message.payload); }
         else if (previous) previous(text);
       };
       bridge.post(JSON.stringify({ kind: 'emit', event: 'test://ping', payload }));
     });`,
    payload,
  );
  assert.deepEqual(received, payload);
});

test('files of the data directory are served with byte ranges; nothing outside is', async () => {
  const soundsDir = join(app.dataDir, 'sounds');
  mkdirSync(soundsDir, { recursive: true });
  writeFileSync(join(soundsDir, 'range.bin'), Buffer.from('0123456789'));
  writeFileSync(join(app.home, 'outside.txt'), 'secret');
  symlinkSync(join(app.home, 'outside.txt'), join(soundsDir, 'link.txt'));

  const fetchScript = `
    const [path, range] = args;
    const url = 'sonvale-file://localhost/' + encodeURIComponent(path);
    try {
      const response = await fetch(url, range ? { headers: { Range: range } } : {});
      return { status: response.status, body: await response.text(), contentRange: response.headers.get('Content-Range') };
    } catch (error) {
      return { status: 0, error: String(error) };
    }`;
  const whole = await app.session.execute(fetchScript, join(soundsDir, 'range.bin'), null);
  assert.deepEqual([whole.status, whole.body], [200, '0123456789']);
  const part = await app.session.execute(fetchScript, join(soundsDir, 'range.bin'), 'bytes=2-5');
  assert.deepEqual([part.status, part.body, part.contentRange], [206, '2345', 'bytes 2-5/10']);

  // Ranges of a file larger than any one read: they stream in pieces and arrive whole.
  const large = Buffer.from('0123456789'.repeat(300_000 + 7));
  writeFileSync(join(soundsDir, 'large.bin'), large);
  const size = large.length;
  for (const [range, first, last] of [['bytes=0-', 0, size - 1], ['bytes=1048570-2097160', 1048570, 2097160], ['bytes=-3', size - 3, size - 1]]) {
    const answer = await app.session.execute(fetchScript, join(soundsDir, 'large.bin'), range);
    assert.equal(answer.status, 206, range);
    assert.equal(answer.contentRange, `bytes ${first}-${last}/${size}`, range);
    assert.ok(answer.body === large.subarray(first, last + 1).toString(), `${range}: ${answer.body.length} bytes, not ${last - first + 1}`);
  }

  for (const path of [join(app.home, 'outside.txt'), join(soundsDir, 'link.txt'), join(soundsDir, '..', '..', '..', 'outside.txt'), '/etc/passwd']) {
    const refused = await app.session.execute(fetchScript, path, null);
    assert.notEqual(refused.status, 200, `${path} must be refused`);
    assert.notEqual(refused.body, 'secret');
  }
});

test('the store facility writes its file into the data directory', async () => {
  for (const body of [
    { kind: 'facility', op: 'store.load', args: { name: 'e2e-store.json' } },
    { kind: 'facility', op: 'store.set', args: { name: 'e2e-store.json', key: 'k', value: { b: 1, a: 2 } } },
    { kind: 'facility', op: 'store.save', args: { name: 'e2e-store.json' } },
  ]) {
    const reply = await app.session.execute(RAW_REQUEST, body);
    assert.equal(reply.ok, true, JSON.stringify(reply));
  }
  const file = join(app.dataDir, 'e2e-store.json');
  assert.ok(existsSync(file));
  assert.equal(readFileSync(file, 'utf8').replace(/\s/g, ''), '{"k":{"b":1,"a":2}}');
});

test('starting the program again hands over to the running one and exits with code 0', async () => {
  assert.deepEqual(await startAgain(app.home), { code: 0, signal: null });
  assert.ok(isAlive(app.pid), 'the first program is unaffected');
  assert.equal(countPrograms(), 1);
  assert.equal(await app.session.title(), WINDOW_TITLE);
  assert.equal(findWindow()?.mapped, true);
});

test('without a tray to hold its icon, closing the window leaves it on screen and the program running', async () => {
  closeWindow();
  await new Promise((ok) => setTimeout(ok, 1000));
  assert.equal(findWindow()?.mapped, true, 'the window stays reachable');
  assert.ok(isAlive(app.pid), 'the process is still running');
});

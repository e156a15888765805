// Figures: 1,000 malformed messages from the page to the host of the real program:
// random JSON, text that is no JSON, wrong types, huge strings, unknown commands and
// facility operations, events with odd payloads. Afterwards the program must still
// answer a command, its tray must still mute and unmute through the page, and the store
// file must be intact. Run it on a private desktop with a test build:
//   e2e/with-desktop node bench/page-messages.mjs [--count 1000]
// SONVALE_BINARY names the program (default build/test/sonvale).
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '..');
process.env.SONVALE_BINARY ??= join(REPO, 'build', 'test', 'sonvale');
const { beginJourney, endJourney, stateOf, storeText } = await import('../e2e/lib/journey.mjs');
const { mib } = await import('../e2e/lib/processes.mjs');

const count = Number(process.argv[process.argv.indexOf('--count') + 1]) || 1000;
const residentBytes = (pid) => Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB/m)[1]) * 1024;

// Made and posted inside the page, so that megabyte strings need not cross WebDriver.
// A fixed seed gives the same messages on every run.
const POST_MALFORMED = `
  const [count] = args;
  let seed = 20261213;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const huge = (n) => 'x'.repeat(n);
  const anyJson = (depth = 0) => {
    const kinds = ['number', 'string', 'bool', 'null', 'array', 'object'];
    switch (pick(depth > 3 ? kinds.slice(0, 4) : kinds)) {
      case 'number': return pick([0, -1, 1e308, -1e308, 0.5, 2 ** 53 + 1, random() * 1e6]);
      case 'string': return pick(['', 'ui://volume', '\\u0000', '💥'.repeat(50), huge(1000)]);
      case 'bool': return random() < 0.5;
      case 'null': return null;
      case 'array': return Array.from({ length: Math.floor(random() * 5) }, () => anyJson(depth + 1));
      default: return Object.fromEntries(Array.from({ length: Math.floor(random() * 5) }, (_, i) => [pick(['kind', 'id', 'cmd', 'op', 'args', 'event', 'payload', 'k' + i]), anyJson(depth + 1)]));
    }
  };
  const makers = {
    'random JSON': () => JSON.stringify(anyJson()),
    'not JSON': () => pick(['{', '}', '{"kind":', 'undefined', 'NaN', '\\u0000\\u0001', '[' .repeat(100000), huge(200000)]),
    'wrong types': () => JSON.stringify(pick([
      { kind: 5 }, { kind: 'invoke', id: { a: 1 }, cmd: 7 }, { kind: 'invoke', cmd: null },
      { kind: 'facility', id: 1, op: 7, args: [] }, { kind: 'facility', id: 2, op: 'store.get', args: { name: 5, key: [] } },
      { kind: 'facility', id: 3, op: 'path.join', args: { parts: [1, null, {}] } }, { kind: 'facility', id: 4, op: 'path.join', args: { parts: 'a' } },
      { kind: 'emit', event: 42, payload: 1 }, { kind: 'facility', id: 5, op: 'store.save', args: 'sonvale.v1.json' },
    ])),
    'huge strings': () => JSON.stringify(pick([
      { kind: 'invoke', id: 9, cmd: huge(4 << 20) },
      { kind: 'emit', event: huge(1 << 20), payload: huge(1 << 20) },
      { kind: 'facility', id: 10, op: huge(1 << 20), args: {} },
      { kind: 'facility', id: 11, op: 'store.load', args: { name: huge(100000) + '.json' } },
      { kind: 'emit', event: 'ui://presets', payload: { presets: Array.from({ length: 1000 }, (_, i) => ({ id: 'p' + i, name: huge(1000) })) } },
    ])),
    'unknown names': () => JSON.stringify(pick([
      { kind: 'invoke', id: 12, cmd: 'Sounds_Status' }, { kind: 'invoke', id: 13, cmd: '' }, { kind: 'invoke', id: 14, cmd: 'rm -rf /' },
      { kind: 'facility', id: 15, op: 'store.delete', args: {} }, { kind: 'facility', id: 16, op: 'store.load', args: { name: '../../x.json' } },
      { kind: 'facility', id: 17, op: 'store.save', args: { name: 'never-loaded.json' } }, { kind: 'facility', id: 18, op: 'opener.open', args: { url: 'file:///etc/passwd' } },
      { kind: 'facility', id: 19, op: 'opener.open', args: { url: 'javascript:alert(1)' } }, { kind: 'other', id: 20 },
    ])),
    'odd event payloads': () => JSON.stringify(pick([
      { kind: 'emit', event: 'ui://playing', payload: pick(['yes', 1, null, [], {}]) },
      { kind: 'emit', event: 'ui://volume', payload: pick([-5, 7, '0.5', null, 1e308, { v: 1 }]) },
      { kind: 'emit', event: 'ui://presets', payload: pick([null, 'x', { presets: 'x' }, { presets: [{ id: 1 }] }, { presets: [], selectedId: 5 }, { presets: [{ id: 'a', name: 'b' }], selectedId: 'zzz' }]) },
      { kind: 'emit', event: 'ui://unknown', payload: anyJson() }, { kind: 'emit', event: 'ui://volume' },
    ])),
  };
  const names = Object.keys(makers);
  const sent = Object.fromEntries(names.map((name) => [name, 0]));
  for (let i = 0; i < count; i++) {
    const name = names[i % names.length];
    window.__SONVALE_HOST__.post(makers[name]());
    sent[name] += 1;
    if (i % 50 === 49) await new Promise((ok) => setTimeout(ok, 0));
  }
  return sent;`;

// A command through the same channel, answered under its id.
const INVOKE_STATUS = `
  const bridge = window.__SONVALE_HOST__;
  const original = bridge.receive;
  const reply = new Promise((ok) => {
    bridge.receive = (text) => {
      const message = JSON.parse(text);
      if (message.kind === 'reply' && message.id === 424242) ok(message);
      original(text);
    };
  });
  bridge.post(JSON.stringify({ kind: 'invoke', id: 424242, cmd: 'sounds_status', args: {} }));
  const message = await Promise.race([reply, new Promise((ok) => setTimeout(() => ok(null), 10000))]);
  bridge.receive = original;
  return message;`;

const journey = await beginJourney({ ears: false, state: stateOf({ globalVolume: 0.6 }) });
try {
  const { program, tray, dataDir } = journey;
  await tray.waitForLabel('静音');
  const storeBefore = storeText(dataDir);
  const residentBefore = residentBytes(program.pid);
  const started = Date.now();
  const sent = await program.session.execute(POST_MALFORMED, count);
  console.log(`posted ${count} malformed messages in ${((Date.now() - started) / 1000).toFixed(1)} s: ${JSON.stringify(sent)}`);

  const reply = await program.session.execute(INVOKE_STATUS);
  console.log(`the program answers: ${reply ? JSON.stringify(reply.value ?? reply.error) : 'no answer within 10 s'}`);

  await tray.choose('静音');
  await tray.waitForLabel('取消静音');
  await tray.choose('取消静音');
  await tray.waitForLabel('静音');
  console.log('the tray mutes and unmutes through the page: yes');

  const storeAfter = storeText(dataDir);
  const state = JSON.parse(storeAfter).state;
  console.log(`the store file parses and holds the document (version ${state.version}, ${state.presets.length} presets): ` +
    `${storeAfter === storeBefore ? 'unchanged' : 'rewritten by the page'}`);
  console.log(`still running: ${program.running}; resident memory ${mib(residentBefore)} MiB before, ${mib(residentBytes(program.pid))} MiB after`);
  if (!reply || !program.running) process.exitCode = 1;
} finally {
  await endJourney(journey);
}

// Figures: the real program killed with SIGKILL at random moments while its page saves
// a store every few milliseconds. After each kill the store file must parse and hold a
// whole document the page sent, no older than the one found after the previous kill;
// the next start must remove the temporary file a kill left behind.
//   e2e/with-desktop node bench/store-crash.mjs [--runs 100]
// SONVALE_BINARY names the program (default build/test/sonvale).
import { existsSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '..');
process.env.SONVALE_BINARY ??= join(REPO, 'build', 'test', 'sonvale');
const { makeHome } = await import('../e2e/lib/app.mjs');
const { launchProgram } = await import('../e2e/lib/program.mjs');

const runs = Number(process.argv[process.argv.indexOf('--runs') + 1]) || 100;
const STORE = 'crash-test.json';
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// The page loads the store, then every 3 ms sets document n (about 100 KB, its filler
// derived from n so that a mixture of two documents shows) and asks for a save.
const SAVING_PAGE = `
  const [store, first] = args;
  const host = window.__SONVALE_HOST__;
  const send = (message) => host.post(JSON.stringify(message));
  send({ kind: 'facility', id: 1e9, op: 'store.load', args: { name: store } });
  let n = first;
  window.__saving = setInterval(() => {
    n += 1;
    const value = { n, filler: String(n).repeat(100000 / String(n).length) };
    send({ kind: 'facility', id: 1e9 + 2 * n, op: 'store.set', args: { name: store, key: 'doc', value } });
    send({ kind: 'facility', id: 1e9 + 2 * n + 1, op: 'store.save', args: { name: store } });
    window.__sent = n;
  }, 3);
  return true;`;

const home = makeHome();
const failures = [];
let last = 0;
let leftoversSeen = 0;
let leftoversRemoved = 0;
let intact = 0;
try {
  for (let run = 1; run <= runs; run++) {
    const program = await launchProgram({ home });
    const dataDir = program.dataDir;
    // What the previous kill left beside the store is gone once the program has started.
    await sleep(500);
    leftoversRemoved += leftoversSeen - readdirSync(dataDir).filter((name) => name.startsWith(`${STORE}.tmp-`)).length;

    await program.session.execute(SAVING_PAGE, STORE, last);
    await sleep(300 + Math.random() * 1200);
    process.kill(program.pid, 'SIGKILL');
    await program.exited;
    await program.stop();

    const file = join(dataDir, STORE);
    let verdict = 'intact';
    try {
      const { doc } = JSON.parse(readFileSync(file, 'utf8'));
      const whole = doc.filler === String(doc.n).repeat(100000 / String(doc.n).length);
      if (!whole) verdict = `document ${doc.n} is a mixture`;
      else if (doc.n < last) verdict = `document ${doc.n} is older than ${last}`;
      else last = doc.n;
    } catch (error) {
      verdict = existsSync(file) ? `unreadable: ${error.message}` : 'missing';
    }
    if (verdict === 'intact') intact += 1;
    else failures.push(`run ${run}: ${verdict}`);
    leftoversSeen = readdirSync(dataDir).filter((name) => name.startsWith(`${STORE}.tmp-`)).length;
    console.log(`run ${run}: ${verdict}, document ${last}${leftoversSeen ? `, ${leftoversSeen} temporary file(s) left` : ''}`);
  }
} finally {
  rmSync(home, { recursive: true, force: true });
}
console.log(`${intact} of ${runs} runs left a store file that parses and holds a whole document no older than the previous one`);
console.log(`temporary files left by a kill and removed at the next start: ${leftoversRemoved}`);
for (const failure of failures) console.log(failure);
process.exitCode = failures.length ? 1 : 0;

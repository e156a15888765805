// Figures: the real program against a pack server that streams an endless body, then
// against an archive of overlapping entries that would unpack to 100 GiB. Both must be
// refused; prints the banner's text, the program's peak memory (its own process, where
// the download and the unpacking run) and what it wrote to disk. Run it on a private
// desktop with a test build:
//   e2e/with-desktop node bench/hostile-pack.mjs
// SONVALE_BINARY names the program (default build/test/sonvale).
import { execFileSync } from 'node:child_process';
import { readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '..');
process.env.SONVALE_BINARY ??= join(REPO, 'build', 'test', 'sonvale');
// Loaded once the program is chosen: they read SONVALE_BINARY as they load.
const { beginJourney, endJourney } = await import('../e2e/lib/journey.mjs');
const { startPackServer } = await import('../e2e/lib/pack-server.mjs');
const { mib } = await import('../e2e/lib/processes.mjs');

const GIB = 1 << 30;
const statusBytes = (pid, name) => Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm'))[1]) * 1024;
const writtenBytes = (pid) => Number(readFileSync(`/proc/${pid}/io`, 'utf8').match(/^write_bytes: (\d+)/m)[1]);
const diskUse = (dir) => Number(execFileSync('du', ['-sb', dir]).toString().split('\t')[0]);

// 1024 entries over one deflated stream of 100 MiB of zeros: 100 GiB from about 100 KiB.
const work = mkdtempSync(join(tmpdir(), 'sonvale-hostile-'));
const bomb = join(work, 'overlapping.zip');
execFileSync('python3', [join(REPO, 'tests', 'zip', 'fixtures', 'zip_fixtures.py'), 'overlapping', bomb, '1024', String(100 << 20)]);
const bombBytes = readFileSync(bomb);

const server = await startPackServer({ status: 404 });
const journey = await beginJourney({ tray: false, ears: false });
const offered = (v) => v.banner?.button === '下载音频资源' && v.banner.buttonEnabled;
try {
  const { page, program, dataDir } = journey;
  // The archive first: the peak memory after it is its own.
  const cases = [
    [`overlapping entries (${bombBytes.length} bytes declaring ${(1024 * (100 << 20)) / GIB} GiB)`, { body: bombBytes }],
    ['endless body', { endless: true }],
  ];
  console.log(`program ${program.pid}: resident ${mib(statusBytes(program.pid, 'VmRSS'))} MiB before the first download`);
  for (const [name, behaviour] of cases) {
    server.behave(behaviour);
    await page.waitFor(offered, { what: 'the banner' });
    const writtenBefore = writtenBytes(program.pid);
    const started = Date.now();
    await page.click('.assetsBannerButton', '下载音频资源');
    const view = await page.waitFor((v) => v.banner?.error && offered(v), { timeout: 600_000, what: 'the refusal' });
    console.log(`${name}: refused after ${((Date.now() - started) / 1000).toFixed(1)} s with "${view.banner.error}"`);
    console.log(`  peak resident memory of the program so far ${mib(statusBytes(program.pid, 'VmHWM'))} MiB` +
      ` (now ${mib(statusBytes(program.pid, 'VmRSS'))} MiB); written to disk ${mib(writtenBytes(program.pid) - writtenBefore)} MiB;` +
      ` data directory ${mib(diskUse(dataDir))} MiB`);
  }
} finally {
  await endJourney(journey);
  await server.close();
  rmSync(work, { recursive: true, force: true });
}

// Prints the program's cold start to its first paint and the memory of its process tree
// (host + web engine processes) at idle. Run it on a private desktop with a test build:
//   e2e/with-desktop node bench/startup-memory.mjs [--runs N]
// SONVALE_BINARY names the program (default build/test/sonvale).
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { mib, processStartEpochMs, treeMemory } from '../e2e/lib/processes.mjs';

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '..');
process.env.SONVALE_BINARY ??= join(REPO, 'build', 'test', 'sonvale');
// app.mjs reads SONVALE_BINARY as it loads: import it only now.
const { startApp } = await import('../e2e/lib/app.mjs');
const runs = Number(process.argv[process.argv.indexOf('--runs') + 1]) || 5;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const starts = [];
let idle;
for (let run = 0; run < runs; run++) {
  const app = await startApp();
  try {
    const paint = await app.session.waitFor(`
      const entry = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
      return entry ? performance.timeOrigin + entry.startTime : null;`);
    starts.push(paint - processStartEpochMs(app.pid));
    if (run === runs - 1) {
      await new Promise((ok) => setTimeout(ok, 10_000));
      idle = treeMemory(app.pid);
    }
  } finally {
    await app.stop();
  }
}

console.log(`cold start to first paint: median ${median(starts).toFixed(0)} ms over ${runs} runs (${starts.map((s) => s.toFixed(0)).join(', ')})`);
console.log(`memory at idle, ${idle.processes} processes: RSS ${mib(idle.rss)} MiB, PSS ${mib(idle.pss)} MiB`);

// The simulated use the memory benchmarks share: the sound library they start with, and
// the operations a user does in the window, with a real audio-device change now and then.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { realLengthLibrary } from './real-length-library.mjs';

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

/** The mix both memory benchmarks compare: [category, sound] (null: the category's first sound). */
export const FIVE = [['自然', '溪流'], ['雨声', '小雨'], ['城市', null], ['噪声', '白噪声'], ['音调', '纯音 432Hz']];

// The library of real-length recordings (bench/real-length-library.mjs), made before use.
const library = await realLengthLibrary();

/** Puts the sound library into a data directory, as an installed sound pack. */
export function unpackLibrary(dataDir) {
  mkdirSync(dataDir, { recursive: true });
  execFileSync('cp', ['-r', join(library, 'sounds'), dataDir]);
}

// One batch of simulated use, run inside the page through its own controls. Resolves
// with the operations done. `first` numbers the operations across batches.
const USE_BATCH = `
  const [first, count] = args;
  const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
  const all = (selector) => [...document.querySelectorAll(selector)];
  const pick = (list, i) => list[(i * 7919) % list.length];
  const text = (element) => element.textContent.trim();
  const playButton = () => document.querySelector('.playButton');
  for (let i = first; i < first + count; i++) {
    const tracks = all('.mixerTrack');
    const step = i % 20;
    if (step === 5) {
      const slider = pick(all('.volumeSlider'), i);
      if (slider) { slider.value = String(((i * 37) % 100) / 100); slider.dispatchEvent(new Event('input', { bubbles: true })); }
    } else if (step === 9 && tracks.length) {
      document.querySelector('.mixerSectionAction').click();
      await pause(30);
      document.querySelector('.dialogButtonPrimary')?.click();
      await pause(30);
      const presets = all('.presetDelete');
      if (presets.length > 6) presets[presets.length - 1].click();
    } else if (step === 13) {
      const load = pick(all('.presetLoad'), i);
      if (load) { load.click(); await pause(400); }
    } else if (step === 17 && playButton()) {
      playButton().click(); await pause(60); playButton()?.click(); await pause(60);
    } else if (tracks.length >= 6 || (step % 2 === 1 && tracks.length > 1)) {
      pick(all('.mixerTrackRemove'), i).click();
    } else {
      pick(all('.categoryButton'), i).click();
      await pause(20);
      const idle = all('.soundCard').filter((card) => !card.classList.contains('soundCardActive'));
      const card = pick(idle, i);
      if (card) {
        const before = all('.mixerTrack').length;
        card.click();
        for (let wait = 0; wait < 100 && all('.mixerTrack').length === before; wait++) await pause(20);
      }
    }
    await pause(15);
  }
  return count;`;

/** A real audio-device change: a sink appears on the sound server and goes again. */
export async function deviceChange() {
  const module = execFileSync('pactl', ['load-module', 'module-null-sink', 'sink_name=bench_extra']).toString().trim();
  await sleep(300);
  execFileSync('pactl', ['unload-module', module]);
  await sleep(300);
}

/**
 * Runs `count` operations through `session` (anything with WebDriver's `execute`), with
 * a device change after every 60; `afterBatch` gets the operations done so far.
 */
export async function runOperations(session, count, afterBatch = () => {}) {
  const batch = 60;
  for (let done = 0; done < count; done += batch) {
    await session.execute(USE_BATCH, done, Math.min(batch, count - done));
    await deviceChange();
    await afterBatch(Math.min(done + batch, count));
  }
}

// The sound library the benchmarks play: every recording of the catalogue at the length
// and format the library's recordings have (60-90 s, stereo, 48 kHz, LAME VBR). Where the
// sound designer has rendered a recording (build/sound-library, `tools/sound-design/
// sound-design render`), that one is taken; every other is a 60 s stand-in of filtered
// noise made with sox and lame. Made once into build/bench-library (remove it to make it
// again), with the pack's marker file, ready to be copied into a data folder's sounds/.
import { execFile, execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, renameSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const RENDERED = join(REPO, 'build', 'sound-library', 'sounds');
const LIBRARY = join(REPO, 'build', 'bench-library');
const SECONDS = 60;
const run = promisify(execFile);

/** The catalogue's files, relative to the library ("sounds/nature/river.mp3", the marker last). */
function packPaths() {
  const script = `import sys; sys.path.insert(0, ${JSON.stringify(join(REPO, 'tools', 'sound-pack'))}); import catalogue
print('\\n'.join(catalogue.pack_paths()))`;
  return execFileSync('/usr/bin/python3', ['-c', script]).toString().trim().split('\n');
}

/** Seconds and channels of a rendered recording, or null when it is none (or a short placeholder). */
function renderedLength(file) {
  if (!existsSync(file)) return null;
  const seconds = Number(execFileSync('soxi', ['-D', file]).toString());
  const channels = Number(execFileSync('soxi', ['-c', file]).toString());
  return seconds >= 30 && channels === 2 ? seconds : null;
}

/** A stand-in: SECONDS of stereo noise, its colour and filter varied by the file's name. */
async function makeStandIn(path, target) {
  let hash = 0;
  for (const char of path) hash = (hash * 31 + char.charCodeAt(0)) >>> 0;
  const colour = ['pinknoise', 'brownnoise', 'whitenoise'][hash % 3];
  const lowpass = 1500 + (hash % 6000);
  const wav = `${target}.wav`;
  await run('sox', ['-n', '-r', '48000', '-c', '2', '-b', '16', wav, 'synth', String(SECONDS), colour,
    'lowpass', String(lowpass), 'tremolo', (0.1 + (hash % 30) / 100).toFixed(2), '30', 'norm', '-14', 'trim', '0', String(SECONDS)]);
  await run('lame', ['--quiet', '-V4', wav, target]);
  rmSync(wav);
}

/** The library's folder (holding sounds/), made on first use. */
export async function realLengthLibrary() {
  const done = join(LIBRARY, 'sounds', 'silence.wav');
  if (existsSync(done)) return LIBRARY;
  console.error('making the real-length sound library for the benchmarks (once) into build/bench-library…');
  const making = `${LIBRARY}.making`;
  rmSync(making, { recursive: true, force: true });
  const paths = packPaths();
  const marker = paths.pop();
  const queue = [...paths];
  const worker = async () => {
    for (let path = queue.shift(); path; path = queue.shift()) {
      const target = join(making, path);
      mkdirSync(dirname(target), { recursive: true });
      const rendered = join(RENDERED, path.slice('sounds/'.length));
      if (renderedLength(rendered)) copyFileSync(rendered, target);
      else await makeStandIn(path, target);
    }
  };
  await Promise.all(Array.from({ length: 4 }, worker));
  execFileSync('sox', ['-n', '-r', '8000', '-c', '1', '-b', '16', join(making, marker), 'trim', '0', '1']);
  rmSync(LIBRARY, { recursive: true, force: true });
  renameSync(making, LIBRARY);
  return LIBRARY;
}

// Listens to what reaches the test desktop's null sink, as a pair of ears would: parec
// records its monitor as 32-bit float mono at 8 kHz, and levels are RMS over short
// windows. Every sample gets a wall-clock time, so "within a second of the click" and
// "silent within 200 ms" can be measured against the moments a test acted.
import { spawn, execFileSync } from 'node:child_process';
import { processTree } from './processes.mjs';

export const SINK = 'sonvale_test';
/** Below this RMS a window counts as silence (about -80 dBFS). */
export const SILENCE = 1e-4;

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

export class SinkRecorder {
  /** Starts recording; resolves once the first samples have arrived. */
  static async start({ rate = 8000 } = {}) {
    const recorder = new SinkRecorder(rate);
    const end = Date.now() + 5000;
    while (recorder.length === 0) {
      if (recorder.failed) throw recorder.failed;
      if (Date.now() > end) throw new Error('parec delivered nothing from the sink monitor');
      await sleep(10);
    }
    return recorder;
  }

  constructor(rate) {
    this.rate = rate;
    this.chunks = [];
    this.length = 0;
    this.pending = Buffer.alloc(0);
    // Sample i was heard at offset + i / rate seconds (wall clock, ms). Delivery only
    // ever lags, so the smallest lag over all deliveries gives the truest offset.
    this.offset = Infinity;
    this.child = spawn('parec', [
      `--device=${SINK}.monitor`, '--format=float32le', '--channels=1', `--rate=${rate}`, '--raw',
      '--latency-msec=10', '--process-time-msec=5',
    ], { stdio: ['ignore', 'pipe', 'pipe'] });
    let errors = '';
    this.child.stderr.on('data', (data) => (errors += data));
    this.child.once('exit', (code) => {
      if (code) this.failed = new Error(`parec failed (${code}): ${errors}`);
    });
    this.child.stdout.on('data', (data) => this.take(data, Date.now()));
  }

  take(data, arrival) {
    const bytes = this.pending.length ? Buffer.concat([this.pending, data]) : data;
    const whole = bytes.length - (bytes.length % 4);
    this.pending = bytes.subarray(whole);
    if (whole === 0) return;
    const samples = new Float32Array(whole / 4);
    for (let i = 0; i < samples.length; i++) samples[i] = bytes.readFloatLE(i * 4);
    this.chunks.push(samples);
    this.length += samples.length;
    this.offset = Math.min(this.offset, arrival - (this.length / this.rate) * 1000);
    this.flat = null;
  }

  samples() {
    if (!this.flat) {
      this.flat = new Float32Array(this.length);
      let at = 0;
      for (const chunk of this.chunks) {
        this.flat.set(chunk, at);
        at += chunk.length;
      }
      this.chunks = [this.flat];
    }
    return this.flat;
  }

  /** Wall-clock time (ms) of the newest sample. */
  get heardUntil() {
    return this.offset + (this.length / this.rate) * 1000;
  }

  indexAt(time) {
    return Math.max(0, Math.min(this.length, Math.round(((time - this.offset) / 1000) * this.rate)));
  }

  /** RMS of everything heard between two wall-clock times (ms). */
  rms(from, to) {
    const samples = this.samples();
    const start = this.indexAt(from);
    const end = this.indexAt(to);
    if (end <= start) return 0;
    let sum = 0;
    for (let i = start; i < end; i++) sum += samples[i] * samples[i];
    return Math.sqrt(sum / (end - start));
  }

  /** RMS of consecutive windows of `windowMs` from `from` to `to`: [{time, rms}], time = window start. */
  levels(from, to, windowMs = 50) {
    const out = [];
    for (let time = from; time + windowMs <= to; time += windowMs) out.push({ time, rms: this.rms(time, time + windowMs) });
    return out;
  }

  /** Waits until the sink has carried audio up to `time` (ms). */
  async waitUntilHeard(time, timeout = 5000) {
    const end = Date.now() + timeout;
    while (this.heardUntil < time) {
      if (this.failed) throw this.failed;
      if (Date.now() > end) throw new Error('the sink monitor stopped delivering');
      await sleep(10);
    }
  }

  /**
   * Waits for the first window, starting at `from`, whose RMS satisfies `test`; resolves
   * with its start time. Fails after `timeout` ms of listening.
   */
  async firstWindow(test, { from = Date.now(), timeout = 5000, windowMs = 20, what = 'a level' } = {}) {
    let time = from;
    const end = from + timeout;
    for (;;) {
      await this.waitUntilHeard(Math.min(time + windowMs, end + windowMs));
      while (time + windowMs <= this.heardUntil) {
        if (test(this.rms(time, time + windowMs))) return time;
        time += windowMs;
        if (time > end) {
          throw new Error(`no window with ${what} within ${timeout} ms (last RMS ${this.rms(time - windowMs, time).toExponential(2)})`);
        }
      }
    }
  }

  /**
   * Waits for the moment the sink falls silent for good: the first window from which
   * `holdMs` of silence follow (a window dropped by a loaded machine is not an end).
   */
  async firstSilence({ from = Date.now(), timeout = 5000, holdMs = 300 } = {}) {
    let search = from;
    for (;;) {
      const start = await this.firstWindow((rms) => rms < SILENCE, { from: search, timeout: from + timeout - search, what: 'silence' });
      await this.waitUntilHeard(start + holdMs);
      const sound = this.levels(start, start + holdMs, 20).find((window) => window.rms >= SILENCE);
      if (!sound) return start;
      search = sound.time + 20;
    }
  }

  /** Listens for `ms` more and returns the RMS over that stretch (any sound at all raises it). */
  async listen(ms) {
    const from = Date.now();
    await this.waitUntilHeard(from + ms, ms + 5000);
    return this.rms(from, from + ms);
  }

  /**
   * Listens for `ms` more and returns the level a listener hears: the median RMS of its
   * 50 ms windows. A loaded machine can drop a few windows of output now and then; the
   * median is not dragged down by them.
   */
  async level(ms) {
    const from = Date.now();
    await this.waitUntilHeard(from + ms, ms + 5000);
    return median(this.levels(from, from + ms, 50).map((window) => window.rms));
  }

  /** The frequency of a steady tone heard between two times: median over 50 ms windows of zero crossings. */
  toneHz(from, to) {
    const samples = this.samples();
    const perWindow = this.levels(from, to, 50).map(({ time }) => {
      const start = this.indexAt(time);
      const end = this.indexAt(time + 50);
      let crossings = 0;
      for (let i = start + 1; i < end; i++) if ((samples[i - 1] < 0) !== (samples[i] < 0)) crossings++;
      return crossings / 2 / ((end - start) / this.rate);
    });
    return median(perWindow);
  }

  stop() {
    this.child.kill('SIGTERM');
  }
}

/** The program's streams on the sound server (from the program or its web processes). */
export function programSinkInputs(pid) {
  const tree = new Set(processTree(pid).map(String));
  const text = execFileSync('pactl', ['list', 'sink-inputs']).toString();
  return text
    .split(/\n(?=Sink Input #)/)
    .filter((block) => block.startsWith('Sink Input #'))
    .filter((block) => tree.has(block.match(/application\.process\.id = "(\d+)"/)?.[1]));
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? 0;
}

/** dB of a ratio of two RMS levels. */
export const db = (level, reference) => 20 * Math.log10(level / reference);

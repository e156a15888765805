// A long recording loops without being held decoded whole: its compressed bytes stay, and
// it is decoded a segment at a time, each segment played by its own buffer source started
// where the one before it stops, on the audio clock, to the sample. While one segment
// plays, the next is decoded and scheduled; only those two are held. A whole decoding of a
// minute in stereo holds 23 MB; two five-second segments hold 4.
// Each loop plays its segments from two buffers of its own, used in turn: a segment is
// copied into the one whose segment has ended, and its decoding is let go at once. Every
// decoding is garbage within moments (the script heap's young collections take it), where
// buffers let go after seconds of playing would wait for a full collection: in WebKitGTK
// they piled up by tens of megabytes between two.
import { crossfadeLength } from './loopSeam';
import { framesFor, SAMPLES_PER_FRAME, type Mp3Layout } from './mp3Frames';

/** Sounds longer than this stream; shorter ones are decoded whole and shared. */
export const STREAMED_ABOVE_SECONDS = 15;

/** How long one decoded segment lasts. */
export const SEGMENT_SECONDS = 3;

/** How far ahead of the clock the first segment is started, to be sure it starts whole. */
const START_LEAD_SECONDS = 0.02;

/** Contexts that decode at a file's own rate, when the engine runs at another. */
const decoders = new Map<number, OfflineAudioContext>();

function decoderAt(context: BaseAudioContext, sampleRate: number): BaseAudioContext {
  if (context.sampleRate === sampleRate) return context;
  let decoder = decoders.get(sampleRate);
  if (!decoder) {
    decoder = new OfflineAudioContext(1, 1, sampleRate);
    decoders.set(sampleRate, decoder);
  }
  return decoder;
}

function quietly(action: () => void): void {
  try {
    action();
  } catch {
    // A node stopped or disconnected twice throws; it is gone either way.
  }
}

/**
 * Runs tasks at times of an offline context's rendering: it suspends there, runs every
 * task due, and renders on once they are done (a real context's segments follow its
 * sources' `ended` events instead, which no page timer throttling delays).
 */
class OfflineClock {
  private readonly due = new Map<number, (() => Promise<void>)[]>();

  constructor(private readonly context: OfflineAudioContext) {}

  at(time: number, task: () => Promise<void>): void {
    const quantum = 128 / this.context.sampleRate;
    const when = Math.ceil(time / quantum - 1e-9) * quantum;
    let tasks = this.due.get(when);
    if (!tasks) {
      tasks = [];
      this.due.set(when, tasks);
      const list = tasks;
      this.context.suspend(when).then(
        async () => {
          this.due.delete(when);
          await Promise.all(list.map((run) => run().catch(() => undefined)));
          await this.context.resume();
        },
        // Past the end of the rendering: nothing more is heard.
        () => this.due.delete(when),
      );
    }
    tasks.push(task);
  }
}

const offlineClocks = new WeakMap<OfflineAudioContext, OfflineClock>();

function offlineClockOf(context: BaseAudioContext): OfflineClock | null {
  if (typeof OfflineAudioContext === 'undefined' || !(context instanceof OfflineAudioContext)) return null;
  let clock = offlineClocks.get(context);
  if (!clock) {
    clock = new OfflineClock(context);
    offlineClocks.set(context, clock);
  }
  return clock;
}

interface Segment {
  /** Its place in the sequence: the loop's turn times the segments in it, plus its index. */
  sequence: number;
  /** One of the loop's two buffers, holding the segment's decoding from its start. */
  buffer: AudioBuffer;
  /** Where the segment's first sample lies in `buffer`. */
  skip: number;
  source?: AudioBufferSourceNode;
}

export interface StreamedLoopOptions {
  /** Blends the loop's last moments into its first (a sound not cut to loop). */
  crossfadeSeam?: boolean;
  segmentSeconds?: number;
}

/** One long recording looping: `output` carries it; `prepare` before `start`, `stop` once. */
export class StreamedLoop {
  readonly output: GainNode;
  private readonly loopLength: number;
  /** Segment boundaries in the sound's samples, the loop's length last. */
  private readonly bounds: number[];
  /** The loop's last samples, blended into its first (crossfaded seams only). */
  private tail: Float32Array[] | null = null;
  private readonly held: Segment[] = [];
  /** The buffers segments are played from, each a held segment's or free. */
  private buffers: AudioBuffer[] = [];
  /** The context frame the loop's first sample plays at, in the file's rate. */
  private startFrame = 0;
  private started = false;
  private stopped = false;
  private readonly clock: OfflineClock | null;

  constructor(
    private readonly context: BaseAudioContext,
    private readonly bytes: Uint8Array,
    private readonly layout: Mp3Layout,
    private readonly options: StreamedLoopOptions = {},
  ) {
    this.output = context.createGain();
    const fade = options.crossfadeSeam ? crossfadeLength(layout.length, layout.sampleRate) : 0;
    this.loopLength = layout.length - fade;
    const step = Math.round((options.segmentSeconds ?? SEGMENT_SECONDS) * layout.sampleRate);
    const count = Math.max(2, Math.round(this.loopLength / step));
    this.bounds = Array.from({ length: count + 1 }, (_, i) => Math.round((i * this.loopLength) / count));
    this.clock = offlineClockOf(context);
  }

  /** Decodes what the start needs: the first two segments (and the seam's blend). */
  async prepare(): Promise<void> {
    if (this.options.crossfadeSeam) {
      const { buffer, skip } = await this.decode(this.loopLength, this.layout.length);
      const fade = this.layout.length - this.loopLength;
      this.tail = Array.from({ length: buffer.numberOfChannels }, (_, c) => buffer.getChannelData(c).slice(skip, skip + fade));
    }
    // One at a time: the second must see the first's buffer in use.
    this.held.push(await this.decodeSegment(0));
    this.held.push(await this.decodeSegment(1));
  }

  /** Starts the loop at its beginning, at once. */
  start(): void {
    if (this.started || this.stopped) return;
    this.started = true;
    const rate = this.layout.sampleRate;
    const now = this.context.currentTime + (this.clock ? 0 : START_LEAD_SECONDS);
    this.startFrame = Math.ceil(now * rate);
    for (const segment of this.held) this.play(segment);
  }

  /** Stops the loop and lets go of every segment it holds; it cannot start again. */
  stop(): void {
    this.stopped = true;
    for (const segment of this.held.splice(0)) this.release(segment);
    this.buffers = [];
    quietly(() => this.output.disconnect());
  }

  private segmentCount(): number {
    return this.bounds.length - 1;
  }

  /** The sound's sample the segment of this place in the sequence starts at, counting every turn. */
  private sampleOf(sequence: number): number {
    const count = this.segmentCount();
    return Math.floor(sequence / count) * this.loopLength + this.bounds[sequence % count];
  }

  private timeOf(sequence: number): number {
    return (this.startFrame + this.sampleOf(sequence)) / this.layout.sampleRate;
  }

  private async decode(from: number, to: number): Promise<{ buffer: AudioBuffer; skip: number }> {
    const { first, end, skip } = framesFor(this.layout, from, to);
    const bytes = this.bytes.slice(this.layout.offsets[first], this.layout.offsets[end]);
    const buffer = await decoderAt(this.context, this.layout.sampleRate).decodeAudioData(bytes.buffer);
    // A decoder that did not give every frame its samples would put the segment out of place.
    if (buffer.length !== (end - first) * SAMPLES_PER_FRAME) throw new Error(`Unexpected decoding: ${buffer.length} samples`);
    return { buffer, skip };
  }

  /** A buffer no held segment plays from, of at least `length` samples. */
  private freeBuffer(length: number, channels: number): AudioBuffer {
    const inUse = new Set(this.held.map((segment) => segment.buffer));
    const free = this.buffers.findIndex((buffer) => !inUse.has(buffer));
    if (free >= 0 && this.buffers[free].length >= length) return this.buffers[free];
    const buffer = this.context.createBuffer(channels, Math.max(length, this.largestSegment()), this.layout.sampleRate);
    if (free >= 0) this.buffers[free] = buffer;
    else this.buffers.push(buffer);
    return buffer;
  }

  /** The most samples a segment's decoding has. */
  private largestSegment(): number {
    let largest = 0;
    for (let i = 0; i + 1 < this.bounds.length; i++) {
      const { first, end } = framesFor(this.layout, this.bounds[i], this.bounds[i + 1]);
      largest = Math.max(largest, (end - first) * SAMPLES_PER_FRAME);
    }
    return largest;
  }

  private async decodeSegment(sequence: number): Promise<Segment> {
    const index = sequence % this.segmentCount();
    const decoded = await this.decode(this.bounds[index], this.bounds[index + 1]);
    const { skip } = decoded;
    const buffer = this.freeBuffer(decoded.buffer.length, decoded.buffer.numberOfChannels);
    for (let c = 0; c < buffer.numberOfChannels; c++) buffer.copyToChannel(decoded.buffer.getChannelData(c), c);
    if (index === 0 && this.tail) {
      for (let c = 0; c < buffer.numberOfChannels; c++) {
        const samples = buffer.getChannelData(c);
        const tail = this.tail[Math.min(c, this.tail.length - 1)];
        // Equal power, as in crossfadedLoop: the two ends are unrelated sound.
        for (let i = 0; i < tail.length; i++) {
          const t = (i + 0.5) / tail.length;
          samples[skip + i] = samples[skip + i] * Math.sin((Math.PI / 2) * t) + tail[i] * Math.cos((Math.PI / 2) * t);
        }
      }
    }
    return { sequence, buffer, skip };
  }

  private play(segment: Segment): void {
    const { sequence } = segment;
    const rate = this.layout.sampleRate;
    const source = this.context.createBufferSource();
    source.buffer = segment.buffer;
    source.connect(this.output);
    const when = this.timeOf(sequence);
    const end = this.timeOf(sequence + 1);
    // Decoded too late (a busy page): it joins where the loop has got to.
    const now = this.context.currentTime;
    const late = Math.max(0, now - when);
    source.start(when + late, segment.skip / rate + late);
    source.stop(end);
    segment.source = source;
    // When a segment ends, the one after it plays and the one after that is needed.
    if (this.clock) this.clock.at(end, () => this.advance(segment));
    else source.onended = () => void this.advance(segment);
  }

  private async advance(ended: Segment): Promise<void> {
    if (this.stopped) return;
    const at = this.held.indexOf(ended);
    if (at >= 0) this.held.splice(at, 1);
    this.release(ended);
    let segment: Segment;
    try {
      segment = await this.decodeSegment(ended.sequence + 2);
    } catch {
      return; // The bytes did not decode this time: the loop falls silent after what plays.
    }
    if (this.stopped) return;
    this.held.push(segment);
    this.play(segment);
  }

  private release(segment: Segment): void {
    const source = segment.source;
    if (!source) return;
    source.onended = null;
    quietly(() => source.stop());
    quietly(() => source.disconnect());
    // A stopped source keeps its buffer for as long as its context lives in WebKitGTK.
    quietly(() => (source.buffer = null));
    segment.source = undefined;
  }
}

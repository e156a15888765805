import type { SoundDefinition } from '../catalogue';
import { handOverAudioBuffers, releaseAudioBuffers, releaseHandedOverAudioBuffers } from './bufferCache';
import { clampVolume } from './clampVolume';
import { buildSourceGraph } from './sourceGraph';
import type { StreamedLoop } from './streamedLoop';
import { newTrackId } from './trackId';
import { TrackVariation, type VariationPosition } from './trackVariation';
import type { VariationMode } from './variationPlan';

/** One sound of the mix as the rest of the interface knows it. */
export interface Track {
  trackId: string;
  soundId: string;
  name: string;
  volume: number;
  /** How its level moves under the slider's; absent when steady. */
  variation?: VariationMode;
}

export interface AddTrackOptions {
  trackId?: string;
  volume?: number;
  variation?: VariationMode;
}

/** Where each varying track's level stands, by track id. */
export type VariationPositions = ReadonlyMap<string, VariationPosition>;

/** The nodes of one live track; its sound passes its variation's gain, then its own gain to the master gain. */
export interface TrackGraph {
  gain: GainNode;
  variation: TrackVariation;
  sources: AudioScheduledSourceNode[];
  nodes: AudioNode[];
  /** Long recordings decoded as they play. */
  loops: StreamedLoop[];
}

/**
 * The rate the engine's context runs at: the sound library's, so that its recordings
 * play, and are decoded a segment at a time, without resampling (the system resamples
 * the mix once on its way to a device of another rate).
 */
export const ENGINE_SAMPLE_RATE = 48_000;

/** A context the engine can drive: a real one, or an offline one in tests. */
export type EngineContext = AudioContext | OfflineAudioContext;

export interface AudioEngineOptions {
  /** Makes the engine's context; a real "interactive" AudioContext unless given. */
  createContext?: () => EngineContext;
  /** Shortens the durations of every track's variation (test builds); 1 unless given. */
  variationTimescale?: number;
}

/** Runs an audio-control request whose failure cannot matter (resume, suspend, close). */
async function ignoringFailure(request: () => Promise<unknown> | unknown): Promise<void> {
  try {
    await request();
  } catch {
    // The context may refuse (offline, closed, not allowed yet); nothing depends on it.
  }
}

function quietly(action: () => void): void {
  try {
    action();
  } catch {
    // Stopping or disconnecting a node twice throws; the node is gone either way.
  }
}

/**
 * Plays the mix: one context, one master gain, and per track a looping source graph
 * through the track's own gain. Every change takes effect at once; there are no fades.
 */
export class AudioEngine {
  private readonly findSound: (soundId: string) => SoundDefinition | undefined;
  private audioContext: EngineContext | null = null;
  private globalGain: GainNode | null = null;
  private globalVolume = 0.6;
  private isPlaying = false;
  private readonly trackNodes = new Map<string, TrackGraph>();
  private readonly createContext: () => EngineContext;
  private readonly variationTimescale: number;
  /** Variations of a previous engine, taken up by the tracks of the same ids. */
  private readonly carried = new Map<string, VariationPosition>();

  /** `sounds` is a fixed list, or a lookup asked at every added track (a list that changes). */
  constructor(sounds: readonly SoundDefinition[] | ((soundId: string) => SoundDefinition | undefined), options: AudioEngineOptions = {}) {
    if (typeof sounds === 'function') {
      this.findSound = sounds;
    } else {
      const soundById = new Map(sounds.map((sound) => [sound.id, sound]));
      this.findSound = (soundId) => soundById.get(soundId);
    }
    this.createContext = options.createContext ?? (() => new AudioContext({ latencyHint: 'interactive', sampleRate: ENGINE_SAMPLE_RATE }));
    this.variationTimescale = options.variationTimescale ?? 1;
  }

  get playing(): boolean {
    return this.isPlaying;
  }

  /** The context, once `ensureReady` has made it (for measuring and tests). */
  get context(): EngineContext | null {
    return this.audioContext;
  }

  /** Creates the context and master gain on first use; asks the context to run every time. */
  async ensureReady(): Promise<void> {
    if (!this.audioContext) {
      const context = this.createContext();
      const gain = context.createGain();
      gain.gain.value = this.globalVolume;
      gain.connect(context.destination);
      this.audioContext = context;
      this.globalGain = gain;
    }
    const context = this.audioContext;
    await ignoringFailure(() => context.resume());
  }

  /** Resumes or suspends the context; suspending freezes every source where it is. */
  async setPlaying(flag: boolean): Promise<void> {
    this.isPlaying = flag;
    const context = this.audioContext;
    if (!context) return;
    await ignoringFailure(() => (flag ? context.resume() : (context as AudioContext).suspend()));
  }

  setGlobalVolume(volume: number): void {
    this.globalVolume = clampVolume(volume);
    if (this.globalGain) this.globalGain.gain.value = this.globalVolume;
  }

  hasTrack(trackId: string): boolean {
    return this.trackNodes.has(trackId);
  }

  async addTrack(soundId: string, options: AddTrackOptions = {}): Promise<Track> {
    const sound = this.findSound(soundId);
    if (!sound) throw new Error(`Unknown sound: ${soundId}`);
    const context = this.audioContext;
    const master = this.globalGain;
    if (!context || !master) throw new Error('Audio engine not ready. Call ensureReady() first.');

    const trackId = options.trackId ?? newTrackId();
    const replaced = this.tearDown(trackId);

    const gain = context.createGain();
    gain.gain.value = clampVolume(options.volume ?? sound.defaultVolume);
    gain.connect(master);

    let graph;
    try {
      graph = await buildSourceGraph(context, sound.source);
    } catch (error) {
      quietly(() => gain.disconnect());
      throw error;
    }
    const track = { trackId, soundId: sound.id, name: sound.name, volume: gain.gain.value };
    if (this.audioContext !== context) {
      // Disposed while the sound loaded: the next engine is given the track. Nothing may
      // start on the closed context, which would hold a started source's decoded sound
      // for as long as the page lives (WebKitGTK), nor go on holding what it decoded.
      for (const node of [gain, graph.output, ...graph.nodes]) quietly(() => node.disconnect());
      for (const loop of graph.loops) loop.stop();
      releaseAudioBuffers(context);
      return track;
    }
    const variation = new TrackVariation(context, this.variationTimescale);
    variation.node.connect(gain);
    graph.output.connect(variation.node);
    for (const source of graph.sources) source.start();
    for (const loop of graph.loops) loop.start();
    // The level moves from the moment the sound starts: a track another engine played
    // goes on from where it stood.
    const carried = this.carried.get(trackId);
    this.carried.delete(trackId);
    const mode = options.variation ?? 'steady';
    if (carried && carried.plan.mode === mode) variation.continueFrom(carried);
    else variation.set(mode);

    // Another add under the same id may have finished while this one loaded; the later
    // one wins, and the earlier graph is torn down instead of sounding on unreachable.
    const raced = this.tearDown(trackId);
    this.trackNodes.set(trackId, { gain, variation, sources: graph.sources, nodes: graph.nodes, loops: graph.loops });
    if (replaced || raced) this.releaseUnusedBuffers();
    return track;
  }

  removeTrack(trackId: string): void {
    if (this.tearDown(trackId)) this.releaseUnusedBuffers();
  }

  /** Stops and disconnects a track's graph; whether there was one. */
  private tearDown(trackId: string): boolean {
    const track = this.trackNodes.get(trackId);
    if (!track) return false;
    for (const source of track.sources) {
      quietly(() => source.stop());
      quietly(() => source.disconnect());
      // A stopped source keeps its decoded sound in memory for as long as its context
      // lives in some engines (WebKitGTK): let go of it here, not at the context's end.
      if ('buffer' in source) quietly(() => ((source as AudioBufferSourceNode).buffer = null));
    }
    for (const loop of track.loops) loop.stop();
    for (const node of track.nodes) quietly(() => node.disconnect());
    track.variation.stop();
    quietly(() => track.variation.node.disconnect());
    quietly(() => track.gain.disconnect());
    this.trackNodes.delete(trackId);
    return true;
  }

  /** Decoded recordings stay only while a track plays them: a removed sound's go. */
  private releaseUnusedBuffers(): void {
    if (this.audioContext) releaseAudioBuffers(this.audioContext, this.buffersInUse());
  }

  private buffersInUse(): Set<AudioBuffer> {
    const inUse = new Set<AudioBuffer>();
    for (const track of this.trackNodes.values()) {
      for (const source of track.sources) {
        const buffer = 'buffer' in source ? (source as AudioBufferSourceNode).buffer : null;
        if (buffer) inUse.add(buffer);
      }
    }
    return inUse;
  }

  /**
   * Once this engine holds the mix, the decoded recordings the engine before it handed
   * over go unless a track of this one plays them.
   */
  releaseHandedOverSounds(): void {
    releaseHandedOverAudioBuffers();
  }

  setTrackVolume(trackId: string, volume: number): void {
    const track = this.trackNodes.get(trackId);
    if (track) track.gain.gain.value = clampVolume(volume);
  }

  /** Changes how a track's level moves; the new mode starts from the level it is at. */
  setTrackVariation(trackId: string, mode: VariationMode): void {
    this.trackNodes.get(trackId)?.variation.set(mode);
  }

  /** The share of its slider's level a track plays at now: 1 for steady and unknown tracks. */
  trackLevel(trackId: string): number {
    return this.trackNodes.get(trackId)?.variation.level() ?? 1;
  }

  /**
   * Where every track's variation stands now, for the engine that takes the tracks over;
   * positions handed to this engine for tracks it has not added yet are passed on too.
   */
  variationPositions(): VariationPositions {
    const positions = new Map(this.carried);
    for (const [trackId, track] of this.trackNodes) {
      const position = track.variation.position();
      if (position) positions.set(trackId, position);
    }
    return positions;
  }

  /** Variations the tracks added from now on under these ids go on from (same mode only). */
  carryVariations(positions: VariationPositions): void {
    for (const [trackId, position] of positions) this.carried.set(trackId, position);
  }

  /**
   * Removes every track and closes the context, which releases the audio device. The
   * decoded recordings its tracks played are handed over to the next engine, which is
   * given the same tracks when it replaces this one.
   */
  async dispose(): Promise<void> {
    const playing = this.buffersInUse();
    for (const trackId of [...this.trackNodes.keys()]) this.tearDown(trackId);
    const context = this.audioContext;
    this.audioContext = null;
    this.globalGain = null;
    if (context) handOverAudioBuffers(context, playing);
    if (context && 'close' in context) await ignoringFailure(() => context.close());
  }
}

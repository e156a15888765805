import type { Track } from '../audio';
import { ignore } from './cleanups';
import { delay, type Clock } from './clock';
import type { EngineSync } from './EngineSync';

const IDLE_POLL_MS = 25;
const IDLE_LIMIT_MS = 2000;
const DEVICE_CHANGE_DELAY_MS = 200;

export type IdleWait = () => Promise<void>;

/** What a rebuild reads and restores of the mix. */
export interface RebuiltMix {
  readonly tracks: readonly Track[];
  readonly playing: boolean;
  /** Counts the plays and pauses that have gone ahead to the engine. */
  readonly playRequests: number;
  setPlayingFlag(flag: boolean): void;
}

/**
 * Replaces the engine by a fresh one holding the same tracks (after a change of audio
 * devices, an installation, or to load a preset), and holds the lock that operations
 * touching the engine wait on, for a bounded time, while that runs.
 */
export class EngineRebuild {
  rebuilding = false;
  private readonly deviceTimers = new Set<unknown>();

  constructor(
    private readonly clock: Clock,
    private readonly sync: EngineSync,
    private readonly mix: RebuiltMix,
  ) {}

  /** Waits while a rebuild runs, polling every 25 ms, but never longer than the limit. */
  waitForIdle(limitMs: number = IDLE_LIMIT_MS): Promise<void> {
    return this.idleWait(limitMs)();
  }

  /**
   * A wait for one user action to share among its steps: each call waits while a rebuild
   * runs, all of them together never longer than the limit from now.
   */
  idleWait(limitMs: number = IDLE_LIMIT_MS): IdleWait {
    const startedAt = this.clock.now();
    return async () => {
      while (this.rebuilding) {
        if (this.clock.now() - startedAt > limitMs) return;
        await delay(this.clock, IDLE_POLL_MS);
      }
    };
  }

  /** Rebuilds unless the engine lacks the mix; a request while one runs is dropped. */
  async rebuild(): Promise<void> {
    if (!this.sync.hasTracks || this.rebuilding) return;
    this.rebuilding = true;
    const wasPlaying = this.mix.playing;
    const requestsBefore = this.mix.playRequests;
    // A play or pause that went ahead while this ran (its wait is bounded) is newer than
    // the flag captured here: it stays, and the fresh context is held to it.
    const newerWish = () => this.mix.playRequests !== requestsBefore;
    try {
      const old = this.sync.replaceEngine();
      const fresh = this.sync.engine;
      try {
        // Closing the old context lets go of the old output device.
        await old?.dispose();
      } catch {
        // The old engine is dropped either way.
      }
      await this.sync.prime();
      await fresh.setPlaying(newerWish() ? fresh.playing : wasPlaying);
      if (!newerWish()) this.mix.setPlayingFlag(wasPlaying);
    } finally {
      this.rebuilding = false;
    }
  }

  /** The output device may be another now: a primed engine with tracks is rebuilt shortly. */
  afterDeviceChange(): void {
    if (!this.sync.hasTracks || this.mix.tracks.length === 0) return;
    const timer = this.clock.setTimeout(() => {
      this.deviceTimers.delete(timer);
      this.rebuild().catch(ignore);
    }, DEVICE_CHANGE_DELAY_MS);
    this.deviceTimers.add(timer);
  }

  dispose(): void {
    for (const timer of this.deviceTimers) this.clock.clearTimeout(timer);
    this.deviceTimers.clear();
  }
}

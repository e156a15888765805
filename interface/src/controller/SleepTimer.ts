import { delay, type Clock } from './clock';

export const MINUTE_MS = 60_000;
export const TICK_MS = 250;
export const FADE_MS = 10_000;
export const FADE_STEPS = 60;

/** What the timer needs of the mixer. */
export interface SleepTimerMixer {
  isPlaying(): boolean;
  hasTracks(): boolean;
  /** Scales the current engine's master gain to this share of the user's volume. */
  setFadeFactor(factor: number): void;
  /** Pauses the mix, unless `wanted` has turned false by the moment it would. */
  pause(wanted: () => boolean): Promise<void>;
  /** The remaining time or the fading flag changed. */
  changed(): void;
}

/**
 * Stops the mix after a number of minutes: when the deadline passes while the mix plays,
 * the master gain steps down to silence over about ten seconds, the mix pauses, and the
 * gain returns to the user's volume so the next play starts at it.
 */
export class SleepTimer {
  remainingMs: number | null = null;
  fading = false;
  /** Whether the user switched the last timer off, rather than it ending by itself. */
  cancelled = false;

  private deadline: number | null = null;
  private ticker: unknown = null;
  private fadeRunning = false;
  /** Identifies the fade under way; a cancelled fade finds it changed and lets go. */
  private fadeGeneration = 0;

  constructor(
    private readonly clock: Clock,
    private readonly mixer: SleepTimerMixer,
  ) {}

  start(minutes: number): void {
    if (!Number.isFinite(minutes)) return;
    const duration = Math.max(1, Math.floor(minutes)) * MINUTE_MS;
    this.deadline = this.clock.now() + duration;
    this.remainingMs = duration;
    this.cancelled = false;
    this.mixer.changed();
    this.restartTicks();
  }

  /**
   * Switches the timer off. A fade under way stops at once and the master gain returns to
   * the user's volume; the mix goes on playing.
   */
  cancel(): void {
    if (this.deadline !== null) this.cancelled = true;
    this.stop();
  }

  /** Ends the timer and any fade under way; a deadline passing with nothing playing ends it this way too. */
  private stop(): void {
    if (this.fadeRunning) {
      this.fadeRunning = false;
      this.fadeGeneration++;
      this.mixer.setFadeFactor(1);
    }
    this.clearFields();
  }

  /** Stops ticking for good, without touching the mix (the page is going). */
  dispose(): void {
    this.fadeGeneration++;
    this.fadeRunning = false;
    this.deadline = null;
    this.stopTicks();
  }

  private clearFields(): void {
    this.deadline = null;
    this.stopTicks();
    if (this.remainingMs !== null || this.fading) {
      this.remainingMs = null;
      this.fading = false;
      this.mixer.changed();
    }
  }

  private restartTicks(): void {
    this.stopTicks();
    this.tick();
    if (this.deadline !== null) this.ticker = this.clock.setInterval(() => this.tick(), TICK_MS);
  }

  private stopTicks(): void {
    if (this.ticker !== null) this.clock.clearInterval(this.ticker);
    this.ticker = null;
  }

  private tick(): void {
    if (this.deadline === null) return;
    const remaining = Math.max(0, this.deadline - this.clock.now());
    if (remaining !== this.remainingMs) {
      this.remainingMs = remaining;
      this.mixer.changed();
    }
    if (remaining === 0) void this.finish();
  }

  private async finish(): Promise<void> {
    if (this.fadeRunning) return;
    if (!this.mixer.isPlaying() || !this.mixer.hasTracks()) {
      this.stop();
      return;
    }
    this.fadeRunning = true;
    this.fading = true;
    this.mixer.changed();
    const generation = ++this.fadeGeneration;
    const current = () => generation === this.fadeGeneration;
    try {
      for (let step = 0; step <= FADE_STEPS; step++) {
        if (!current()) return;
        this.mixer.setFadeFactor(Math.max(0, 1 - step / FADE_STEPS));
        await delay(this.clock, FADE_MS / FADE_STEPS);
      }
      if (!current()) return;
      // The pause may wait on a rebuild; a cancel meanwhile still keeps the mix playing.
      await this.mixer.pause(current);
    } catch {
      // A failed pause still ends the timer below.
    } finally {
      if (current()) {
        // The gain goes back to the user's volume as it stands now, on the engine now current.
        this.mixer.setFadeFactor(1);
        this.fadeRunning = false;
        this.clearFields();
      }
    }
  }
}

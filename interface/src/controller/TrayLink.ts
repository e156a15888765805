import {
  TRAY_LOAD_PRESET,
  TRAY_SET_PLAYING,
  TRAY_SET_VOLUME,
  UI_MIX_EMPTY,
  UI_MIX_PRESET,
  UI_PLAYING,
  UI_VOLUME,
} from '../host/trayContract';
import { ignore, type Cleanups } from './cleanups';
import type { HostApi } from './hostApi';

/** What the tray reads and asks of the mixer. */
export interface TrayMixer {
  readonly playing: boolean;
  readonly globalVolume: number;
  readonly tracks: readonly unknown[];
  setMixPlaying(flag: boolean): Promise<void>;
  setMasterVolume(volume: number): void;
}

/** What the tray reads and asks of the presets. */
export interface TrayPresets {
  load(presetId: string): Promise<void>;
  /** The preset the mix still is, or null. */
  mixPresetId(): string | null;
  /** Sends the preset list again, marking the preset the mix still is. */
  sendList(): void;
}

/**
 * The host's tray, seen from the interface: obeys its three events and reports the
 * playing flag, the master volume, whether the mix is empty and which preset it still is,
 * whenever one changes value
 * (and the playing flag again after a play or pause the mix could not follow).
 */
export class TrayLink {
  private started = false;
  private sentPlaying: boolean | null = null;
  private sentVolume: number | null = null;
  private sentMixEmpty: boolean | null = null;
  private sentMixPreset: string | null | undefined = undefined;

  constructor(
    private readonly host: HostApi,
    private readonly mixer: TrayMixer,
    private readonly presets: TrayPresets,
    private readonly cleanups: Cleanups,
  ) {}

  /** Registers the tray listeners in the background and sends the first report. */
  start(): void {
    void this.listen();
    this.started = true;
    this.report();
  }

  /** Sends the playing flag, the master volume and an empty mix, each only when it differs from the last sent. */
  report(): void {
    if (!this.started || this.cleanups.disposed) return;
    if (this.sentPlaying !== this.mixer.playing) {
      this.sentPlaying = this.mixer.playing;
      this.host.emit(UI_PLAYING, this.mixer.playing).catch(ignore);
    }
    if (this.sentVolume !== this.mixer.globalVolume) {
      this.sentVolume = this.mixer.globalVolume;
      this.host.emit(UI_VOLUME, this.mixer.globalVolume).catch(ignore);
    }
    const mixEmpty = this.mixer.tracks.length === 0;
    if (this.sentMixEmpty !== mixEmpty) {
      this.sentMixEmpty = mixEmpty;
      this.host.emit(UI_MIX_EMPTY, mixEmpty).catch(ignore);
    }
    const mixPreset = this.presets.mixPresetId();
    if (this.sentMixPreset !== mixPreset) {
      const first = this.sentMixPreset === undefined;
      this.sentMixPreset = mixPreset;
      this.host.emit(UI_MIX_PRESET, mixPreset).catch(ignore);
      // The tray's mark follows the same rule as the media title.
      if (!first) this.presets.sendList();
    }
  }

  /**
   * Plays or pauses as the host asks. The host shows what it asked for at once; when the
   * mix cannot follow (a recording that fails to load), nothing changes here and the flag
   * is sent again, or the host would go on showing the request.
   */
  private async obeyPlaying(flag: boolean): Promise<void> {
    await this.mixer.setMixPlaying(flag).catch(ignore);
    if (this.mixer.playing === flag) return;
    this.sentPlaying = null;
    this.report();
  }

  private async listen(): Promise<void> {
    // One after the other, as the host expects them.
    await this.cleanups.keep(
      this.host.listen(TRAY_SET_PLAYING, (payload) => {
        if (typeof payload === 'boolean') void this.obeyPlaying(payload);
      }),
    );
    await this.cleanups.keep(
      this.host.listen(TRAY_SET_VOLUME, (payload) => {
        const volume = trayNumber(payload);
        if (volume !== null) this.mixer.setMasterVolume(volume);
      }),
    );
    await this.cleanups.keep(
      this.host.listen(TRAY_LOAD_PRESET, (payload) => {
        if (typeof payload === 'string' && payload.length > 0) void this.presets.load(payload);
      }),
    );
  }
}

/** A tray volume: a number, or a text holding one; null for anything else. */
function trayNumber(payload: unknown): number | null {
  let value: number;
  if (typeof payload === 'number') value = payload;
  else if (typeof payload === 'string' && payload.trim() !== '') value = Number(payload);
  else return null;
  return Number.isFinite(value) ? value : null;
}

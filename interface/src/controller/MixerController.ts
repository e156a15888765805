import { AudioEngine, clampVolume, setSoundsDir, type AddTrackOptions, type Track } from '../audio';
import { CATEGORY_LABELS, SOUNDS, groupByCategory, type CategoryGroup } from '../catalogue';
import {
  SOUNDS_DOWNLOAD_PROGRESS,
  TRAY_LOAD_PRESET,
  TRAY_SET_PLAYING,
  TRAY_SET_VOLUME,
  UI_PLAYING,
  UI_PRESETS,
  UI_VOLUME,
  type UiPresetsPayload,
} from '../host/trayContract';
import { delay, systemClock, type Clock } from './clock';
import { desktopHost, type HostApi } from './hostApi';
import { defaultPresetName } from './presetName';
import { randomId } from './randomId';
import { SleepTimer } from './SleepTimer';
import { DEFAULT_GLOBAL_VOLUME, buildStateDocument } from './stateDocument';
import { StateStorage, pageLocalStorage, type TextStorage } from './stateStorage';
import type { DownloadProgress, MixerState, Preset, PresetTrack } from './types';

/** The engine operations the controller relies on; `AudioEngine` provides them. */
export interface MixerEngine {
  readonly playing: boolean;
  ensureReady(): Promise<void>;
  setPlaying(flag: boolean): Promise<void>;
  setGlobalVolume(volume: number): void;
  hasTrack(trackId: string): boolean;
  addTrack(soundId: string, options?: AddTrackOptions): Promise<Track>;
  removeTrack(trackId: string): void;
  setTrackVolume(trackId: string, volume: number): void;
  dispose(): Promise<void>;
}

/** Where the controller hears about devices, focus and visibility. */
export interface PageEvents {
  window?: EventTarget | null;
  document?: (EventTarget & { visibilityState?: string }) | null;
  mediaDevices?: EventTarget | null;
}

export interface MixerControllerOptions {
  createEngine?: () => MixerEngine;
  clock?: Clock;
  host?: HostApi;
  /** Web Storage used outside the host; the page's localStorage unless given. */
  localStorage?: TextStorage | null;
  pageEvents?: PageEvents;
}

const SAVE_DELAY_MS = 250;
const IDLE_POLL_MS = 25;
const IDLE_LIMIT_MS = 2000;
const DEVICE_CHANGE_DELAY_MS = 200;
/** The host may not be listening yet when the list first changes, so it is sent again. */
const PRESET_RESEND_DELAYS_MS = [300, 800, 1800];

function defaultPageEvents(): PageEvents {
  return {
    window: typeof window === 'undefined' ? null : window,
    document: typeof document === 'undefined' ? null : document,
    mediaDevices: typeof navigator === 'undefined' ? null : (navigator.mediaDevices ?? null),
  };
}

function ignore(): void {
  // The failure is the operation's end; nothing is shown for it.
}

/**
 * Owns the mix and everything that acts on it: keeps the audio engine in step with the
 * mix, stores the state, keeps presets and the sleep timer, talks to the tray, and tracks
 * the sound library's download. Views read `getState()` and call the operations.
 */
export class MixerController {
  private readonly createEngine: () => MixerEngine;
  private readonly clock: Clock;
  private readonly host: HostApi;
  private readonly storage: StateStorage;
  private readonly pageEvents: PageEvents;
  private readonly inHost: boolean;
  private readonly groups: CategoryGroup[] = groupByCategory(SOUNDS);
  private readonly nameBySoundId = new Map(SOUNDS.map((sound) => [sound.id, sound.name]));
  private readonly sleepTimer: SleepTimer;

  private engine!: MixerEngine;
  /** Track ids each engine was given, so tracks the mix lost meanwhile can be taken out. */
  private readonly engineTrackIds = new WeakMap<MixerEngine, Set<string>>();
  private engineHasTracks = false;
  private playing = false;
  private globalVolume = DEFAULT_GLOBAL_VOLUME;
  /** Share of `globalVolume` the master gain plays at; below 1 only during the sleep fade. */
  private fadeFactor = 1;
  private tracks: Track[] = [];
  private presets: Preset[] = [];
  private selectedCategory = '';
  private stateLoaded = false;
  private rebuilding = false;
  private soundsInstalled = true;
  private downloading = false;
  private downloadError = '';
  private downloadProgress: DownloadProgress | null = null;

  private started = false;
  private disposed = false;
  private readonly listeners = new Set<() => void>();
  private snapshot: MixerState | null = null;
  private trackMapSource: Track[] | null = null;
  private trackMap = new Map<string, Track>();
  private readonly pendingAdds = new Map<string, Promise<void>>();
  private readonly cleanups: (() => void)[] = [];
  private saveTimer: unknown = null;
  private presetTimers: unknown[] = [];
  private readonly deviceTimers = new Set<unknown>();
  private hostEventsStarted = false;
  private sentPlaying: boolean | null = null;
  private sentVolume: number | null = null;

  constructor(options: MixerControllerOptions = {}) {
    this.createEngine = options.createEngine ?? (() => new AudioEngine(SOUNDS));
    this.clock = options.clock ?? systemClock;
    this.host = options.host ?? desktopHost;
    this.inHost = this.host.isDesktopHost();
    this.storage = new StateStorage(
      this.host,
      options.localStorage !== undefined ? options.localStorage : pageLocalStorage(),
    );
    this.pageEvents = options.pageEvents ?? defaultPageEvents();
    this.sleepTimer = new SleepTimer(this.clock, {
      isPlaying: () => this.playing,
      hasTracks: () => this.tracks.length > 0,
      setFadeFactor: (factor) => {
        this.fadeFactor = factor;
        this.engine.setGlobalVolume(this.masterGainValue());
      },
      pause: () => this.setMixPlaying(false),
      changed: () => this.changed(),
    });
  }

  // ---- Views' side -------------------------------------------------------------

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  getState(): MixerState {
    if (!this.snapshot) {
      if (this.trackMapSource !== this.tracks) {
        this.trackMap = new Map(this.tracks.map((track) => [track.soundId, track]));
        this.trackMapSource = this.tracks;
      }
      this.snapshot = {
        groups: this.groups,
        categoryLabels: CATEGORY_LABELS,
        selectedCategory: this.selectedCategory,
        tracks: this.tracks,
        trackBySoundId: this.trackMap,
        playing: this.playing,
        globalVolume: this.globalVolume,
        presets: this.presets,
        sleepRemainingMs: this.sleepTimer.remainingMs,
        sleepFading: this.sleepTimer.fading,
        soundsInstalled: this.soundsInstalled,
        downloading: this.downloading,
        downloadError: this.downloadError,
        downloadProgress: this.downloadProgress,
        isDesktopHost: this.inHost,
      };
    }
    return this.snapshot;
  }

  private changed(): void {
    this.snapshot = null;
    this.sendHostState();
    for (const listener of [...this.listeners]) listener();
  }

  // ---- Life ----------------------------------------------------------------------

  /** Runs the start sequence; the parts that wait finish in the background. */
  start(): void {
    if (this.started) return;
    this.started = true;
    if (!this.selectedCategory) this.selectedCategory = this.groups[0]?.[0] ?? '';
    // No audio context exists until the engine is first primed.
    this.setEngine(this.createEngine());
    if (this.inHost) {
      this.requestSoundsStatus();
      this.keep(this.host.listen(SOUNDS_DOWNLOAD_PROGRESS, (payload) => this.onDownloadProgress(payload)));
    }
    this.listenToPage();
    void this.restoreState();
    if (this.inHost) {
      void this.listenToTray();
      this.hostEventsStarted = true;
      this.sendHostState();
    }
    this.changed();
  }

  /** Removes every listener and timer, drops a pending save, and disposes of the engine. */
  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    for (const cleanup of this.cleanups.splice(0)) cleanup();
    if (this.saveTimer !== null) this.clock.clearTimeout(this.saveTimer);
    this.saveTimer = null;
    for (const timer of this.presetTimers) this.clock.clearTimeout(timer);
    this.presetTimers = [];
    for (const timer of this.deviceTimers) this.clock.clearTimeout(timer);
    this.deviceTimers.clear();
    this.sleepTimer.dispose();
    this.listeners.clear();
    this.engine?.dispose().catch(ignore);
  }

  /** Keeps a listener registration so `dispose` can undo it, even one that completes later. */
  private keep(registration: Promise<() => void>): Promise<void> {
    return registration.then(
      (unlisten) => {
        if (this.disposed) unlisten();
        else this.cleanups.push(unlisten);
      },
      ignore,
    );
  }

  private listenToPage(): void {
    const { window: win, document: doc, mediaDevices } = this.pageEvents;
    const on = (target: EventTarget | null | undefined, type: string, handler: () => void) => {
      if (!target) return;
      target.addEventListener(type, handler);
      this.cleanups.push(() => target.removeEventListener(type, handler));
    };
    on(mediaDevices, 'devicechange', () => this.onDeviceChange());
    on(win, 'focus', () => this.resumeOnReturn());
    on(doc, 'visibilitychange', () => {
      if (doc?.visibilityState === 'visible') this.resumeOnReturn();
    });
  }

  private onDeviceChange(): void {
    if (!this.engineHasTracks || this.tracks.length === 0) return;
    const timer = this.clock.setTimeout(() => {
      this.deviceTimers.delete(timer);
      this.rebuildEngine().catch(ignore);
    }, DEVICE_CHANGE_DELAY_MS);
    this.deviceTimers.add(timer);
  }

  /** The platform may have suspended the context while the window was away. */
  private resumeOnReturn(): void {
    if (!this.playing || this.rebuilding) return;
    this.engine.ensureReady().catch(ignore);
  }

  // ---- Field changes ---------------------------------------------------------------

  private setEngine(engine: MixerEngine): void {
    this.engine = engine;
    this.engineTrackIds.set(engine, new Set());
  }

  private heldBy(engine: MixerEngine): Set<string> {
    let held = this.engineTrackIds.get(engine);
    if (!held) {
      held = new Set();
      this.engineTrackIds.set(engine, held);
    }
    return held;
  }

  private setTracks(tracks: Track[]): void {
    this.tracks = tracks;
    this.stateChanged();
    this.changed();
  }

  private setPresets(presets: Preset[]): void {
    this.presets = presets;
    this.stateChanged();
    this.schedulePresetSends();
    this.changed();
  }

  private setPlaying(flag: boolean): void {
    if (this.playing === flag) return;
    this.playing = flag;
    this.changed();
  }

  private masterGainValue(): number {
    return this.globalVolume * this.fadeFactor;
  }

  // ---- Engine --------------------------------------------------------------------

  /** Waits while a rebuild runs, polling every 25 ms, but never longer than the limit. */
  async waitForIdle(limitMs: number = IDLE_LIMIT_MS): Promise<void> {
    const startedAt = this.clock.now();
    while (this.rebuilding) {
      if (this.clock.now() - startedAt > limitMs) return;
      await delay(this.clock, IDLE_POLL_MS);
    }
  }

  /** Opens the engine's context (first time) and gives it every track of the mix. */
  async primeEngine(): Promise<void> {
    await this.waitForIdle();
    const engine = this.engine;
    await engine.ensureReady();
    engine.setGlobalVolume(this.masterGainValue());
    await this.bringEngineInStep(engine);
    if (engine === this.engine) this.engineHasTracks = true;
  }

  /**
   * Makes the engine hold exactly the mix as it stands when this ends: tracks are added in
   * mix order, tracks the mix dropped meanwhile are taken out, and volumes changed
   * meanwhile are applied, so no sound goes on playing with no way to remove it.
   */
  private async bringEngineInStep(engine: MixerEngine): Promise<void> {
    const held = this.heldBy(engine);
    const tried = new Set<string>();
    for (;;) {
      const next = this.tracks.find((track) => !tried.has(track.trackId) && !engine.hasTrack(track.trackId));
      if (!next) break;
      tried.add(next.trackId);
      await engine.addTrack(next.soundId, { trackId: next.trackId, volume: next.volume });
      held.add(next.trackId);
    }
    const inMix = new Set(this.tracks.map((track) => track.trackId));
    for (const trackId of [...held]) {
      if (inMix.has(trackId)) continue;
      engine.removeTrack(trackId);
      held.delete(trackId);
    }
    for (const track of this.tracks) engine.setTrackVolume(track.trackId, track.volume);
  }

  private removeFromEngine(trackId: string): void {
    this.engine.removeTrack(trackId);
    this.heldBy(this.engine).delete(trackId);
  }

  /** Plays or pauses the mix, priming the engine first when it lacks the mix. */
  async setMixPlaying(flag: boolean): Promise<void> {
    await this.waitForIdle();
    if (!this.engineHasTracks) await this.primeEngine();
    await this.engine.setPlaying(flag);
    this.setPlaying(flag);
  }

  togglePlay(): Promise<void> {
    return this.setMixPlaying(!this.playing).catch(ignore);
  }

  /**
   * Replaces the engine by a fresh one holding the same tracks (after a device change, an
   * installation, or to load a preset). A request while one runs is dropped.
   */
  async rebuildEngine(): Promise<void> {
    if (!this.engineHasTracks || this.rebuilding) return;
    this.rebuilding = true;
    const wasPlaying = this.playing;
    try {
      const old = this.engine;
      const fresh = this.createEngine();
      this.setEngine(fresh);
      this.engineHasTracks = false;
      try {
        // Closing the old context lets go of the old output device.
        await old.dispose();
      } catch {
        // The old engine is dropped either way.
      }
      await fresh.ensureReady();
      fresh.setGlobalVolume(this.masterGainValue());
      await this.bringEngineInStep(fresh);
      this.engineHasTracks = true;
      await fresh.setPlaying(wasPlaying);
      this.setPlaying(wasPlaying);
    } finally {
      this.rebuilding = false;
    }
  }

  // ---- Mix operations -------------------------------------------------------------

  /** Adds a sound at the front of the mix and plays; a sound already in the mix just plays. */
  addSound(soundId: string): Promise<void> {
    // A second request for a sound still loading joins the first, so the mix keeps one track of it.
    const pending = this.pendingAdds.get(soundId);
    if (pending) return pending;
    const operation = this.runAddSound(soundId)
      .catch(ignore)
      .finally(() => this.pendingAdds.delete(soundId));
    this.pendingAdds.set(soundId, operation);
    return operation;
  }

  private async runAddSound(soundId: string): Promise<void> {
    const wasPlaying = this.playing;
    await this.waitForIdle();
    if (this.tracks.some((track) => track.soundId === soundId)) {
      if (!this.playing) await this.setMixPlaying(true);
      return;
    }
    if (!this.engineHasTracks) await this.primeEngine();
    const engine = this.engine;
    const track = await engine.addTrack(soundId);
    if (this.disposed) return;
    this.heldBy(engine).add(track.trackId);
    this.setTracks([track, ...this.tracks]);
    // A rebuild that finished while the sound loaded built its engine without it.
    if (engine !== this.engine && this.engineHasTracks) await this.bringEngineInStep(this.engine);
    if (!wasPlaying) await this.setMixPlaying(true);
  }

  /** Takes a track out of the mix at once; playing goes on even with an empty mix. */
  removeFromMix(trackId: string): void {
    if (this.engineHasTracks) this.removeFromEngine(trackId);
    if (!this.tracks.some((track) => track.trackId === trackId)) return;
    this.setTracks(this.tracks.filter((track) => track.trackId !== trackId));
  }

  updateVolume(trackId: string, volume: number): void {
    const value = Number.isFinite(volume) ? volume : 0;
    if (!this.tracks.some((track) => track.trackId === trackId)) return;
    this.setTracks(this.tracks.map((track) => (track.trackId === trackId ? { ...track, volume: value } : track)));
    if (this.engineHasTracks) this.engine.setTrackVolume(trackId, value);
  }

  setMasterVolume(volume: number): void {
    const value = clampVolume(volume);
    if (value !== this.globalVolume) {
      this.globalVolume = value;
      this.stateChanged();
      this.changed();
    }
    this.engine.setGlobalVolume(this.masterGainValue());
  }

  clearMix(): void {
    if (this.engineHasTracks) for (const track of this.tracks) this.removeFromEngine(track.trackId);
    this.setTracks([]);
    if (this.playing) this.setMixPlaying(false).catch(ignore);
  }

  selectCategory(key: string): void {
    if (key === this.selectedCategory) return;
    this.selectedCategory = key;
    this.changed();
  }

  // ---- Presets ----------------------------------------------------------------------

  /** Saves the mix as a new preset at the front of the list; an empty mix saves nothing. */
  savePreset(name: string): void {
    if (this.tracks.length === 0) return;
    const now = this.clock.now();
    const trimmed = typeof name === 'string' ? name.trim() : '';
    const preset: Preset = {
      id: randomId(now),
      name: trimmed || defaultPresetName(new Date(now)),
      tracks: this.tracks.map((track) => ({ soundId: track.soundId, volume: track.volume })),
      createdAt: now,
      updatedAt: now,
    };
    this.setPresets([preset, ...this.presets]);
    this.emitPresets(this.presets);
  }

  /** Replaces the mix by the preset's sounds and plays them from their start. */
  loadPreset(presetId: string): Promise<void> {
    return this.runLoadPreset(presetId).catch(ignore);
  }

  private async runLoadPreset(presetId: string): Promise<void> {
    const preset = this.presets.find((candidate) => candidate.id === presetId);
    if (!preset) return;
    const loaded = { ...preset, updatedAt: this.clock.now() };
    // The list keeps its order: only the loaded preset's time changes.
    this.setPresets(this.presets.map((candidate) => (candidate === preset ? loaded : candidate)));
    await this.applyPresetTracks(loaded.tracks);
    this.emitPresets(this.presets, presetId);
  }

  private async applyPresetTracks(presetTracks: readonly PresetTrack[]): Promise<void> {
    await this.waitForIdle();
    const now = this.clock.now();
    const mix: Track[] = [];
    for (const { soundId, volume } of presetTracks) {
      const name = this.nameBySoundId.get(soundId);
      if (name === undefined) continue;
      mix.push({ trackId: randomId(now), soundId, name, volume: clampVolume(volume) });
    }
    if (this.engineHasTracks) for (const track of this.tracks) this.removeFromEngine(track.trackId);
    this.setTracks(mix);
    if (mix.length > 0) {
      await this.rebuildEngine();
      await this.setMixPlaying(true);
    } else {
      await this.setMixPlaying(false);
    }
  }

  deletePreset(presetId: string): void {
    if (!this.presets.some((preset) => preset.id === presetId)) return;
    this.setPresets(this.presets.filter((preset) => preset.id !== presetId));
    this.emitPresets(this.presets);
  }

  /** Sends the preset list to the host's tray, optionally marking the preset just loaded. */
  emitPresets(presets: readonly Preset[], selectedId?: string | null): void {
    if (!this.inHost || this.disposed) return;
    const payload: UiPresetsPayload = {
      presets: presets.map((preset) => ({ id: preset.id, name: preset.name })),
      selectedId: selectedId ?? null,
    };
    this.host.emit(UI_PRESETS, payload).catch(ignore);
  }

  /** Sends the list now and again a little later; a newer list cancels the outstanding sends. */
  private schedulePresetSends(): void {
    if (!this.stateLoaded || !this.inHost) return;
    for (const timer of this.presetTimers) this.clock.clearTimeout(timer);
    this.emitPresets(this.presets);
    this.presetTimers = PRESET_RESEND_DELAYS_MS.map((ms) =>
      this.clock.setTimeout(() => this.emitPresets(this.presets), ms),
    );
  }

  // ---- Sleep timer --------------------------------------------------------------------

  startSleepTimer(minutes: number): void {
    this.sleepTimer.start(minutes);
  }

  cancelSleepTimer(): void {
    this.sleepTimer.cancel();
  }

  // ---- Saved state ----------------------------------------------------------------------

  private async restoreState(): Promise<void> {
    let document;
    try {
      document = await this.storage.loadState();
    } catch {
      // The store cannot be read: keep the initial fields and never write over the file.
      return;
    }
    if (this.disposed) return;
    this.globalVolume = document.globalVolume;
    this.engine.setGlobalVolume(this.masterGainValue());
    const tracks: Track[] = [];
    for (const entry of document.mix) {
      const name = this.nameBySoundId.get(entry.soundId);
      if (name !== undefined) tracks.push({ trackId: entry.trackId, soundId: entry.soundId, name, volume: entry.volume });
    }
    this.tracks = tracks;
    this.presets = document.presets;
    this.stateLoaded = true;
    this.changed();
    this.emitPresets(this.presets);
    this.schedulePresetSends();
    this.stateChanged();
    // Sounds started before the state arrived must not go on playing outside the mix.
    if (this.engineHasTracks) this.bringEngineInStep(this.engine).catch(ignore);
  }

  /** Arms the save: the document is written 250 ms after the last of a burst of changes. */
  private stateChanged(): void {
    if (!this.stateLoaded || this.disposed) return;
    if (this.saveTimer !== null) this.clock.clearTimeout(this.saveTimer);
    this.saveTimer = this.clock.setTimeout(() => {
      this.saveTimer = null;
      void this.storage.saveState(buildStateDocument(this.globalVolume, this.presets, this.tracks));
    }, SAVE_DELAY_MS);
  }

  // ---- Host -----------------------------------------------------------------------------

  /** Reports playing state and master volume to the host whenever either value changes. */
  private sendHostState(): void {
    if (!this.hostEventsStarted || this.disposed) return;
    if (this.sentPlaying !== this.playing) {
      this.sentPlaying = this.playing;
      this.host.emit(UI_PLAYING, this.playing).catch(ignore);
    }
    if (this.sentVolume !== this.globalVolume) {
      this.sentVolume = this.globalVolume;
      this.host.emit(UI_VOLUME, this.globalVolume).catch(ignore);
    }
  }

  private async listenToTray(): Promise<void> {
    // One after the other, as the host expects them.
    await this.keep(
      this.host.listen(TRAY_SET_PLAYING, (payload) => {
        if (typeof payload === 'boolean') this.setMixPlaying(payload).catch(ignore);
      }),
    );
    await this.keep(
      this.host.listen(TRAY_SET_VOLUME, (payload) => {
        const volume = trayNumber(payload);
        if (volume !== null) this.setMasterVolume(volume);
      }),
    );
    await this.keep(
      this.host.listen(TRAY_LOAD_PRESET, (payload) => {
        if (typeof payload === 'string' && payload.length > 0) void this.loadPreset(payload);
      }),
    );
  }

  // ---- Sound library ----------------------------------------------------------------------

  private requestSoundsStatus(): void {
    this.host.invoke<unknown>('sounds_status').then(
      (answer) => {
        const status = typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>) : {};
        this.soundsInstalled = status.installed === true;
        setSoundsDir(typeof status.sounds_dir === 'string' ? status.sounds_dir : null);
        this.changed();
      },
      () => {
        this.soundsInstalled = false;
        setSoundsDir(null);
        this.changed();
      },
    );
  }

  private onDownloadProgress(payload: unknown): void {
    if (typeof payload !== 'object' || payload === null) return;
    const report = payload as Record<string, unknown>;
    const number = (value: unknown) => (typeof value === 'number' ? value : null);
    this.downloadProgress = {
      downloadedBytes: number(report.downloaded_bytes) ?? 0,
      totalBytes: number(report.total_bytes),
      bytesPerSec: number(report.bytes_per_sec) ?? 0,
      done: report.done === true,
    };
    this.changed();
  }

  /** Downloads and installs the sound pack; never fails (a failure lands in `downloadError`). */
  async installSounds(): Promise<void> {
    if (!this.inHost || this.downloading) return;
    this.downloading = true;
    this.downloadError = '';
    this.downloadProgress = { downloadedBytes: 0, totalBytes: null, bytesPerSec: 0, done: false };
    this.changed();
    try {
      try {
        await this.host.invoke('install_sounds');
      } catch (error) {
        this.downloadError = error instanceof Error ? error.message : String(error);
        return;
      }
      this.soundsInstalled = true;
      this.changed();
      // Recordings that failed to load before now can load: give the mix a fresh engine.
      if (this.tracks.length > 0) await this.rebuildEngine().catch(ignore);
    } finally {
      this.downloading = false;
      this.changed();
    }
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

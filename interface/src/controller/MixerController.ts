import { AudioEngine, type Track, type VariationMode } from '../audio';
import {
  MY_SOUNDS_CATEGORY,
  SOUNDS,
  findSound,
  groupByCategory,
  isRecording,
  mySoundDefinition,
  mySoundId,
  type CategoryGroup,
} from '../catalogue';
import { WINDOW_COVERED } from '../host/trayContract';
import { variationTimescale } from '../host/testSettings';
import { soundName, texts, type Language } from '../i18n';
import { catalogueName } from './catalogueName';
import { Cleanups, ignore } from './cleanups';
import { systemClock, type Clock } from './clock';
import type { MixerEngine } from './EngineSync';
import { desktopHost, type HostApi } from './hostApi';
import { LanguageChoice } from './LanguageChoice';
import { Mix } from './Mix';
import { MySounds } from './MySounds';
import { defaultPageEvents, listenToDevices, listenToPage, type PageEvents } from './pageEvents';
import { PresetList } from './PresetList';
import { SleepTimer } from './SleepTimer';
import { SoundLibrary } from './SoundLibrary';
import { buildStateDocument, type StateDocument } from './stateDocument';
import { variationOf, withVariation } from './variation';
import { StatePersistence } from './StatePersistence';
import { StateStorage, pageLocalStorage, type TextStorage } from './stateStorage';
import { TrayLink } from './TrayLink';
import type { MixerState, Preset } from './types';
import { UndoWindow } from './UndoWindow';

/** The host's commands for the window's own shortcuts, as the tray's and the title bar's. */
export const QUIT_COMMAND = 'quit';
export const CLOSE_WINDOW_COMMAND = 'close_window';

/** A mix just cleared: its tracks and whether it played. */
interface ClearedMix {
  tracks: Track[];
  playing: boolean;
}

export interface MixerControllerOptions {
  createEngine?: () => MixerEngine;
  clock?: Clock;
  host?: HostApi;
  /** Web Storage used outside the host; the page's localStorage unless given. */
  localStorage?: TextStorage | null;
  pageEvents?: PageEvents;
}

/**
 * The root of the interface: composes the mix and its engine, the stored state, the
 * presets, the sleep timer, the tray and the sound library, and hands the views one
 * state picture (`getState`, `subscribe`) and the operations they call.
 */
export class MixerController {
  private readonly host: HostApi;
  private readonly inHost: boolean;
  private readonly pageEvents: PageEvents;
  private readonly catalogueGroups: CategoryGroup[] = groupByCategory(SOUNDS);
  private groups: CategoryGroup[] = this.catalogueGroups;
  private readonly cleanups = new Cleanups();

  private readonly mix: Mix;
  private readonly presetList: PresetList;
  private readonly persistence: StatePersistence;
  private readonly languages: LanguageChoice;
  private readonly sleepTimer: SleepTimer;
  private readonly tray: TrayLink;
  private readonly library: SoundLibrary;
  private readonly mySounds: MySounds;
  private readonly cleared: UndoWindow<ClearedMix>;
  private restoringClearedMix = false;

  private selectedCategory = this.groups[0]?.[0] ?? '';
  private windowCovered = false;
  private stateRestored = false;
  private started = false;
  private readonly listeners = new Set<() => void>();
  private snapshot: MixerState | null = null;
  private trackMapSource: Track[] | null = null;
  private trackMap = new Map<string, Track>();

  constructor(options: MixerControllerOptions = {}) {
    const clock = options.clock ?? systemClock;
    this.host = options.host ?? desktopHost;
    this.inHost = this.host.isDesktopHost();
    this.pageEvents = options.pageEvents ?? defaultPageEvents();
    const notices = {
      changed: () => this.changed(),
      stateChanged: () => {
        this.persistence.changed();
        // A cleared mix is not brought back over sounds added since.
        if (this.mix.tracks.length > 0 && !this.restoringClearedMix) this.forgetClearedMix();
      },
    };
    const timescale = variationTimescale();
    this.mix = new Mix(options.createEngine ?? (() => new AudioEngine(findSound, { variationTimescale: timescale })), clock, notices);
    this.presetList = new PresetList(clock, this.host, this.mix, notices);
    const storage = new StateStorage(this.host, options.localStorage !== undefined ? options.localStorage : pageLocalStorage());
    this.persistence = new StatePersistence(
      clock,
      storage,
      () => buildStateDocument(this.mix.globalVolume, this.presetList.presets, this.mix.tracks),
      () => this.changed(),
    );
    this.languages = new LanguageChoice(this.host, () => storage.openStore(), () => this.changed());
    this.sleepTimer = new SleepTimer(clock, {
      isPlaying: () => this.mix.playing,
      hasTracks: () => this.mix.tracks.length > 0,
      setFadeFactor: (factor) => this.mix.setFadeFactor(factor),
      pause: (wanted) => this.mix.pauseIfWanted(wanted),
      changed: () => this.changed(),
    });
    this.tray = new TrayLink(
      this.host,
      this.mix,
      {
        load: (presetId) => this.loadPreset(presetId),
        mixPresetId: () => this.presetList.mixPresetId(),
        sendList: () => this.presetList.sendMark(),
      },
      this.cleanups,
    );
    this.cleared = new UndoWindow(clock, () => this.changed());
    this.library = new SoundLibrary(this.host, {
      changed: () => this.changed(),
      installed: async () => {
        if (this.mix.tracks.length > 0) await this.mix.rebuild.rebuild();
      },
    });
    this.mySounds = new MySounds(this.host, () => storage.openStore(), {
      changed: () => {
        this.groups = [
          ...this.catalogueGroups,
          [MY_SOUNDS_CATEGORY, this.mySounds.sounds.map((sound) => mySoundDefinition(sound))],
        ];
        this.changed();
      },
      removeFromMix: (soundId) => {
        const track = this.mix.tracks.find((candidate) => candidate.soundId === soundId);
        if (track) this.mix.removeFromMix(track.trackId);
      },
      removed: (soundId) => this.presetList.dropSound(soundId),
    });
    this.groups = [...this.catalogueGroups, [MY_SOUNDS_CATEGORY, []]];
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
      const tracks = this.mix.tracks;
      if (this.trackMapSource !== tracks) {
        this.trackMap = new Map(tracks.map((track) => [track.soundId, track]));
        this.trackMapSource = tracks;
      }
      this.snapshot = {
        groups: this.groups,
        language: this.languages.language,
        languageChoice: this.languages.choice,
        categoryLabels: texts().categoryLabels,
        selectedCategory: this.selectedCategory,
        tracks,
        trackBySoundId: this.trackMap,
        playing: this.mix.playing,
        globalVolume: this.mix.globalVolume,
        presets: this.presetList.presets,
        selectedPresetId: this.presetList.mixPresetId(),
        deletedPresets: this.presetList.deleted.items,
        clearedTracks: this.cleared.items[0]?.tracks ?? null,
        sleepRemainingMs: this.sleepTimer.remainingMs,
        sleepFading: this.sleepTimer.fading,
        sleepCancelled: this.sleepTimer.cancelled,
        soundsInstalled: this.library.installed,
        downloading: this.library.downloading,
        downloadError: this.library.error,
        downloadProgress: this.library.progress,
        libraryHint: this.library.hint,
        saveError: this.persistence.saveError,
        loadNotice: this.persistence.loadNotice,
        newlyStoredPresets: this.persistence.newlyStoredPresets,
        isDesktopHost: this.inHost,
        mySoundsMissing: new Set([...this.mySounds.missing].map(mySoundId)),
        mySoundsMessages: this.mySounds.messages,
        mySoundsBusy: this.mySounds.busy,
        stateRestored: this.stateRestored,
        windowCovered: this.windowCovered,
      };
    }
    return this.snapshot;
  }

  private changed(): void {
    this.snapshot = null;
    this.tray.report();
    for (const listener of [...this.listeners]) listener();
  }

  // ---- Life ----------------------------------------------------------------------

  /** Runs the start sequence; the parts that wait finish in the background. */
  start(): void {
    if (this.started) return;
    this.started = true;
    // No audio context exists until the engine is first primed.
    this.mix.sync.replaceEngine();
    if (this.inHost) this.library.start(this.cleanups);
    listenToPage(this.pageEvents, this.cleanups, () => this.mix.resumeOnReturn());
    this.mix.sync.onFirstContext = () =>
      listenToDevices(this.pageEvents, this.cleanups, () => this.mix.rebuild.afterDeviceChange());
    void this.restoreState();
    if (this.inHost) {
      this.tray.start();
      void this.cleanups.keep(this.host.listen(WINDOW_COVERED, (payload) => this.onWindowCovered(payload)));
    }
    this.changed();
  }

  private onWindowCovered(payload: unknown): void {
    if (typeof payload !== 'boolean' || payload === this.windowCovered) return;
    this.windowCovered = payload;
    this.changed();
  }

  /** Removes every listener and timer, drops a pending save, and disposes of the engine. */
  dispose(): void {
    if (this.cleanups.disposed) return;
    this.cleanups.run();
    this.persistence.dispose();
    this.presetList.dispose();
    this.cleared.dispose();
    this.sleepTimer.dispose();
    this.listeners.clear();
    this.mix.dispose();
  }

  private async restoreState(): Promise<void> {
    await this.languages.load();
    // The user's own sounds first: the stored mix may hold them.
    await this.mySounds.load();
    const document = await this.persistence.load();
    if (this.cleanups.disposed) return;
    this.stateRestored = true;
    if (!document) {
      this.changed();
      return;
    }
    this.mix.restore(document.globalVolume, restoredTracks(document));
    this.presetList.restore(document.presets);
    this.changed();
    this.presetList.sendRestored();
    this.persistence.markLoaded();
    this.mix.afterRestore();
  }

  // ---- Operations ------------------------------------------------------------------

  /** Adds a sound to the mix; a recording asked for before the sound pack is installed points at the banner instead. */
  addSound(soundId: string): Promise<void> {
    const sound = findSound(soundId);
    if (sound && !this.library.installed && isRecording(sound.source)) {
      this.library.pointAt(soundName(sound.id, sound.name));
      return Promise.resolve();
    }
    return this.mix.addSound(soundId);
  }

  /** Opens the desktop's file dialog for the user's own sounds. */
  addMySounds(): Promise<void> {
    return this.mySounds.add();
  }

  /** Takes in the files just dropped on the window. */
  importDroppedSounds(files?: ArrayLike<File>): Promise<void> {
    return this.mySounds.importDropped(files);
  }

  renameMySound(soundId: string, name: string): void {
    const sound = this.mySounds.sounds.find((candidate) => mySoundId(candidate.file) === soundId);
    if (sound) this.mySounds.rename(sound.file, name);
  }

  removeMySound(soundId: string): Promise<void> {
    const sound = this.mySounds.sounds.find((candidate) => mySoundId(candidate.file) === soundId);
    return sound ? this.mySounds.remove(sound.file) : Promise.resolve();
  }

  removeFromMix(trackId: string): void {
    this.mix.removeFromMix(trackId);
  }

  updateVolume(trackId: string, volume: number): void {
    this.mix.updateVolume(trackId, volume);
  }

  setMasterVolume(volume: number): void {
    this.mix.setMasterVolume(volume);
  }

  setVariation(trackId: string, mode: VariationMode): void {
    this.mix.setVariation(trackId, mode);
  }

  /** The share of its slider's level a track plays at now (for the row's level mark). */
  trackLevel(trackId: string): number {
    return this.mix.trackLevel(trackId);
  }

  toggleMute(): void {
    this.mix.toggleMute();
  }

  /** Empties the mix; `undoClear` brings it back, as it was, for a short while. */
  clearMix(): void {
    const cleared = { tracks: this.mix.tracks, playing: this.mix.playing };
    this.mix.clearMix();
    if (cleared.tracks.length === 0) return;
    this.forgetClearedMix();
    this.cleared.offer(cleared);
  }

  private forgetClearedMix(): void {
    for (const cleared of this.cleared.items) this.cleared.take(cleared);
  }

  /** Brings back the mix cleared last, playing if it played, unless something has taken its place. */
  async undoClear(): Promise<void> {
    const cleared = this.cleared.items[0];
    if (!cleared || this.mix.tracks.length > 0 || this.restoringClearedMix) return;
    this.restoringClearedMix = true;
    try {
      await this.mix.replaceMix(cleared.tracks, cleared.playing);
    } catch {
      // The tracks are back in the mix; a sound that cannot load leaves it paused.
    } finally {
      this.restoringClearedMix = false;
      this.cleared.take(cleared);
    }
  }

  togglePlay(): Promise<void> {
    return this.mix.togglePlay();
  }

  setMixPlaying(flag: boolean): Promise<void> {
    return this.mix.setMixPlaying(flag);
  }

  selectCategory(key: string): void {
    if (key === this.selectedCategory) return;
    this.selectedCategory = key;
    this.changed();
  }

  /** Speaks `choice` from now on (null: the system's language), and keeps the choice. */
  chooseLanguage(choice: Language | null): void {
    this.languages.choose(choice);
    // The tray lists the presets in the interface's words.
    this.presetList.sendMark();
  }

  savePreset(name: string): void {
    this.presetList.save(name);
  }

  replacePreset(presetId: string): void {
    this.presetList.replace(presetId);
  }

  loadPreset(presetId: string): Promise<void> {
    return this.presetList.load(presetId).catch(ignore);
  }

  deletePreset(presetId: string): void {
    this.presetList.delete(presetId);
  }

  undoDeletePreset(presetId: string): void {
    this.presetList.undoDelete(presetId);
  }

  emitPresets(presets: readonly Preset[], selectedId?: string | null): void {
    this.presetList.emit(presets, selectedId);
  }

  startSleepTimer(minutes: number): void {
    this.sleepTimer.start(minutes);
  }

  cancelSleepTimer(): void {
    this.sleepTimer.cancel();
  }

  installSounds(): Promise<void> {
    return this.library.install();
  }

  /** Ends the program, as the tray's quit item does. */
  quit(): void {
    if (this.inHost) this.host.invoke(QUIT_COMMAND).catch(ignore);
  }

  /** Closes the window as its close button does (to the tray, or minimised where there is none). */
  closeWindow(): void {
    if (this.inHost) this.host.invoke(CLOSE_WINDOW_COMMAND).catch(ignore);
  }

  cancelSoundsInstall(): void {
    this.library.cancel();
  }

  /** Writes the state again now that the user may have mended what stopped the last write. */
  retrySave(): void {
    this.persistence.changed();
  }

  dismissLoadNotice(): void {
    this.persistence.dismissLoadNotice();
  }

  // ---- Engine, for the interface layer ---------------------------------------------

  waitForIdle(limitMs?: number): Promise<void> {
    return this.mix.rebuild.waitForIdle(limitMs);
  }

  primeEngine(): Promise<void> {
    return this.mix.primeEngine();
  }

  rebuildEngine(): Promise<void> {
    return this.mix.rebuild.rebuild();
  }
}

/** The stored mix with the catalogue's names; entries of sounds the catalogue lacks are dropped. */
function restoredTracks(document: StateDocument): Track[] {
  const tracks: Track[] = [];
  for (const entry of document.mix) {
    const name = catalogueName(entry.soundId);
    if (name === undefined) continue;
    const track = { trackId: entry.trackId, soundId: entry.soundId, name, volume: entry.volume };
    tracks.push(withVariation(track, variationOf(entry)));
  }
  return tracks;
}

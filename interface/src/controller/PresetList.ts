import { clampVolume, type Track } from '../audio';
import { UI_PRESETS, type UiPresetsPayload } from '../host/trayContract';
import { texts } from '../i18n';
import { catalogueName } from './catalogueName';
import { ignore } from './cleanups';
import type { Clock } from './clock';
import type { HostApi } from './hostApi';
import { defaultPresetName } from './presetName';
import { randomId } from './randomId';
import type { ChangeNotices, DeletedPreset, Preset } from './types';
import { UndoWindow } from './UndoWindow';
import { variationOf, withVariation } from './variation';

/** The host may not be listening yet when the list first changes, so it is sent again. */
const RESEND_DELAYS_MS = [300, 800, 1800];

/** What presets need of the mix. */
export interface PresetMix {
  readonly tracks: readonly Track[];
  replaceMix(tracks: Track[]): Promise<void>;
}

/**
 * The saved mixes in the order they were made, the newest first, in the window and the
 * tray alike: saving, replacing, loading and deleting them (a deletion can be undone for
 * a short while), and mirroring the list to the host's tray menu. Loading or replacing a
 * preset never moves it, so the pointer that chose it is still over it.
 */
export class PresetList {
  presets: Preset[] = [];
  /**
   * The preset loaded last, from the window or the tray. The window and the tray mark it
   * only while the mix is still that preset (`mixPresetId`), as the media title says.
   */
  selectedId: string | null = null;
  readonly deleted: UndoWindow<DeletedPreset>;
  /** Set once the stored list is in; the list is not sent on its schedule before. */
  private loaded = false;
  private resendTimers: unknown[] = [];
  private disposed = false;

  constructor(
    private readonly clock: Clock,
    private readonly host: HostApi,
    private readonly mix: PresetMix,
    private readonly notices: ChangeNotices,
  ) {
    this.deleted = new UndoWindow(clock, () => notices.changed());
  }

  /** Takes the stored list; from now on every new list is sent on the schedule. */
  restore(presets: Preset[]): void {
    // Lists stored by earlier versions moved a preset up as it was used; the sort is
    // stable, so presets made at the same moment keep their stored order.
    this.presets = [...presets].sort((a, b) => b.createdAt - a.createdAt);
    this.loaded = true;
  }

  /** Sends the restored list to the host once at once, then on the schedule. */
  sendRestored(): void {
    this.emit(this.presets);
    this.scheduleSends();
  }

  /** Saves the mix as a new preset at the front of the list; an empty mix saves nothing. */
  save(name: string): void {
    if (this.mix.tracks.length === 0) return;
    const now = this.clock.now();
    const trimmed = typeof name === 'string' ? name.trim() : '';
    const preset: Preset = {
      id: randomId(now),
      name: trimmed || defaultPresetName(new Date(now)),
      tracks: this.mix.tracks.map((track) => withVariation({ soundId: track.soundId, volume: track.volume }, variationOf(track))),
      createdAt: now,
      updatedAt: now,
    };
    this.setPresets([preset, ...this.presets]);
    this.emit(this.presets);
  }

  /**
   * Gives a preset the mix's sounds in place of its own: it keeps its id, name and place
   * in the list. An empty mix replaces nothing.
   */
  replace(presetId: string): void {
    const preset = this.presets.find((candidate) => candidate.id === presetId);
    if (!preset || this.mix.tracks.length === 0) return;
    const replaced: Preset = {
      ...preset,
      tracks: this.mix.tracks.map((track) => ({ soundId: track.soundId, volume: track.volume })),
      updatedAt: this.clock.now(),
    };
    this.setPresets(this.presets.map((candidate) => (candidate === preset ? replaced : candidate)));
    this.emit(this.presets);
  }

  /**
   * Replaces the mix by the preset's sounds and plays them from their start. A preset with
   * none the catalogue has (its last one was removed) leaves the mix as it is: an empty
   * mix is no preset's sound.
   */
  async load(presetId: string): Promise<void> {
    const preset = this.presets.find((candidate) => candidate.id === presetId);
    if (!preset || !hasKnownSound(preset)) return;
    this.selectedId = presetId;
    const loaded = { ...preset, updatedAt: this.clock.now() };
    // The list keeps its order: only the loaded preset's time changes.
    this.setPresets(this.presets.map((candidate) => (candidate === preset ? loaded : candidate)));
    const now = this.clock.now();
    const tracks: Track[] = [];
    for (const saved of loaded.tracks) {
      const { soundId, volume } = saved;
      const name = catalogueName(soundId);
      if (name === undefined) continue;
      tracks.push(withVariation({ trackId: randomId(now), soundId, name, volume: clampVolume(volume) }, variationOf(saved)));
    }
    try {
      await this.mix.replaceMix(tracks);
    } finally {
      // The tray marks the same preset as the window, even when its sounds failed to load.
      this.emit(this.presets);
    }
  }

  /**
   * Takes a sound out of every preset (its file is gone for good). A preset it leaves with
   * no sound stays in the list, shown as having none, until the user deletes it.
   */
  dropSound(soundId: string): void {
    if (!this.presets.some((preset) => preset.tracks.some((track) => track.soundId === soundId))) return;
    this.setPresets(
      this.presets.map((preset) =>
        preset.tracks.some((track) => track.soundId === soundId)
          ? { ...preset, tracks: preset.tracks.filter((track) => track.soundId !== soundId) }
          : preset,
      ),
    );
    this.emit(this.presets);
  }

  /** The id of the preset the mix still is, or null once the mix holds other sounds or volumes. */
  mixPresetId(): string | null {
    const preset = this.presets.find((candidate) => candidate.id === this.selectedId);
    if (!preset) return null;
    const wanted = new Map<string, number>();
    for (const { soundId, volume } of preset.tracks) {
      if (catalogueName(soundId) !== undefined) wanted.set(soundId, clampVolume(volume));
    }
    const { tracks } = this.mix;
    return tracks.length === wanted.size && tracks.every((track) => wanted.get(track.soundId) === clampVolume(track.volume))
      ? preset.id
      : null;
  }

  /** Sends the stored list again for its mark, once it is in; the tray's mark follows the mix. */
  sendMark(): void {
    if (this.loaded) this.emit(this.presets);
  }

  /** Takes the preset out of the list; `undoDelete` puts it back within `UNDO_MS`. */
  delete(presetId: string): void {
    const index = this.presets.findIndex((preset) => preset.id === presetId);
    if (index < 0) return;
    const preset = this.presets[index];
    this.setPresets(this.presets.filter((candidate) => candidate !== preset));
    this.emit(this.presets);
    this.deleted.offer({ preset, index });
  }

  /** Puts a preset deleted a moment ago back where it stood in the list. */
  undoDelete(presetId: string): void {
    const deleted = this.deleted.items.find((item) => item.preset.id === presetId);
    if (!deleted) return;
    const presets = [...this.presets];
    presets.splice(Math.min(deleted.index, presets.length), 0, deleted.preset);
    // Back in the list before it leaves the window: every state shows it somewhere.
    this.setPresets(presets);
    this.deleted.take(deleted);
    this.emit(this.presets);
  }

  /**
   * Sends the preset list to the host's tray, marking `selectedId` (by default the preset
   * the mix still is; null marks none).
   */
  emit(presets: readonly Preset[], selectedId: string | null = this.mixPresetId()): void {
    if (!this.host.isDesktopHost() || this.disposed) return;
    const payload: UiPresetsPayload = {
      // The tray says so of a preset with no sound, as the window does: choosing it does nothing.
      presets: presets.map((preset) => ({ id: preset.id, name: hasKnownSound(preset) ? preset.name : texts().trayPresetNoSounds(preset.name) })),
      selectedId,
    };
    this.host.emit(UI_PRESETS, payload).catch(ignore);
  }

  dispose(): void {
    this.disposed = true;
    this.deleted.dispose();
    for (const timer of this.resendTimers) this.clock.clearTimeout(timer);
    this.resendTimers = [];
  }

  private setPresets(presets: Preset[]): void {
    this.presets = presets;
    this.notices.stateChanged();
    this.scheduleSends();
    this.notices.changed();
  }

  /** Sends the list now and again a little later; a newer list cancels the outstanding sends. */
  private scheduleSends(): void {
    if (!this.loaded || !this.host.isDesktopHost()) return;
    for (const timer of this.resendTimers) this.clock.clearTimeout(timer);
    this.emit(this.presets);
    this.resendTimers = RESEND_DELAYS_MS.map((ms) => this.clock.setTimeout(() => this.emit(this.presets), ms));
  }
}

/** Whether a load of the preset brings any sound: one the catalogue has. */
export function hasKnownSound(preset: Preset): boolean {
  return preset.tracks.some((track) => catalogueName(track.soundId) !== undefined);
}

import { isMuted, variationOf } from '../controller';
import { libraryHintText } from './SoundLibraryBanner';
import { failureLines } from './failureLines';
import type { MixerState, Preset, Track } from './types';
import { variationLabel } from './variationLabels';
import { soundName, texts } from '../i18n';

const MINUTE_MS = 60_000;

const nameOf = (track: Track) => soundName(track.soundId, track.name);

/**
 * Short texts saying what changed between two states of the mixer, for a screen reader to
 * read out: what a sighted user sees change without looking for it. Empty when nothing
 * worth saying changed.
 */
export function announcementsBetween(before: MixerState, after: MixerState): string[] {
  // The stored state arriving at start replaces the mix and the presets at once; the
  // user did nothing, so nothing is said.
  const restored = before.tracks !== after.tracks && before.presets !== after.presets;
  return [
    ...(restored ? [] : mixChanges(before, after)),
    ...(restored ? [] : presetChanges(before, after)),
    ...playingChange(before, after),
    ...muteChange(before, after),
    ...sleepTimerChanges(before, after),
    ...downloadChanges(before, after),
    ...libraryHintChange(before, after),
  ];
}

function mixChanges(state: MixerState, next: MixerState): string[] {
  const [before, after] = [state.tracks, next.tracks];
  if (before === after) return [];
  if (after === state.clearedTracks) return [texts().announceMixRestored];
  const added = after.filter((track) => !before.some((old) => old.trackId === track.trackId));
  const removed = before.filter((track) => !after.some((kept) => kept.trackId === track.trackId));
  if (added.length === 1 && removed.length === 0) return [texts().announceAdded(nameOf(added[0]))];
  if (removed.length === 1 && added.length === 0) return [texts().announceRemoved(nameOf(removed[0]))];
  if (after.length === 0 && removed.length > 1) return [texts().announceMixCleared];
  if (added.length === 0 && removed.length === 0) return modeChanges(before, after);
  // A preset replacing the mix is told by its own announcement.
  return [];
}

/** A track's mode changed: its name and the new mode ("白噪声 起伏"). */
function modeChanges(before: readonly Track[], after: readonly Track[]): string[] {
  return after
    .filter((track) => {
      const old = before.find((candidate) => candidate.trackId === track.trackId);
      return old !== undefined && variationOf(old) !== variationOf(track);
    })
    .map((track) => texts().announceMode(nameOf(track), variationLabel(variationOf(track))));
}

function presetChanges(before: MixerState, after: MixerState): string[] {
  return [...storedPresetChanges(before, after), ...presetListChanges(before, after)];
}

// A new preset is said to be saved once a write that holds it has succeeded: a write that
// fails is told by the window's notice instead.
function storedPresetChanges(before: MixerState, after: MixerState): string[] {
  if (before.newlyStoredPresets === after.newlyStoredPresets) return [];
  const stored = after.newlyStoredPresets.filter((preset) => after.presets.some((live) => live.id === preset.id));
  return stored.length === 1 ? [texts().announcePresetSaved(stored[0].name)] : [];
}

function presetListChanges(state: MixerState, next: MixerState): string[] {
  const [before, after] = [state.presets, next.presets];
  if (before === after) return [];
  const added = after.filter((preset) => !before.some((old) => old.id === preset.id));
  const removed = before.filter((preset) => !after.some((kept) => kept.id === preset.id));
  if (added.length === 1 && removed.length === 0) {
    // An undo brings back what the store held before; a new preset waits for its write.
    const undone = state.deletedPresets.some((deleted) => deleted.preset.id === added[0].id);
    return undone ? [texts().announcePresetRestored(added[0].name)] : [];
  }
  if (added.length > 0) return [];
  if (removed.length === 1) return [texts().announcePresetDeleted(removed[0].name)];
  // Loading a preset marks it as used last; replacing one gives it new sounds as well.
  let changed: { preset: Preset; old: Preset } | undefined;
  for (const preset of after) {
    const old = before.find((candidate) => candidate.id === preset.id);
    if (old !== undefined && preset.updatedAt > old.updatedAt) changed = { preset, old };
  }
  if (!changed) return [];
  const replaced = changed.preset.tracks !== changed.old.tracks;
  return [(replaced ? texts().announcePresetReplaced : texts().announcePresetLoaded)(changed.preset.name)];
}

function playingChange(before: MixerState, after: MixerState): string[] {
  if (before.playing === after.playing) return [];
  return [after.playing ? texts().announcePlaying : texts().announcePaused];
}

function muteChange(before: MixerState, after: MixerState): string[] {
  if (isMuted(before.globalVolume) === isMuted(after.globalVolume)) return [];
  return [isMuted(after.globalVolume) ? texts().announceMuted : texts().announceUnmuted];
}

function sleepTimerChanges(before: MixerState, after: MixerState): string[] {
  const was = before.sleepRemainingMs;
  const now = after.sleepRemainingMs;
  if (was === null && now !== null) return [texts().announceSleepStarted(Math.round(now / MINUTE_MS))];
  // A cancel may come at any moment, during the fade too, and the mix then plays on.
  if (was !== null && now === null) return [after.sleepCancelled ? texts().announceSleepCancelled : texts().announceSleepEnded];
  if (!before.sleepFading && after.sleepFading) return [texts().announceSleepFading];
  if (was !== null && now !== null && was > MINUTE_MS && now <= MINUTE_MS && now > 0) return [texts().announceSleepLastMinute];
  return [];
}

function libraryHintChange(before: MixerState, after: MixerState): string[] {
  if (after.libraryHint === null || after.libraryHint.count === before.libraryHint?.count) return [];
  return [libraryHintText(after.libraryHint, after.downloading)];
}

function downloadChanges(before: MixerState, after: MixerState): string[] {
  if (!before.downloading && after.downloading) return [texts().announceDownloading];
  if (before.downloading && !after.downloading) {
    if (after.downloadError !== '') return [texts().announceDownloadFailed(failureLines(after.downloadError).sentence)];
    return [after.soundsInstalled ? texts().announceDownloaded : texts().announceDownloadCancelled];
  }
  return [];
}

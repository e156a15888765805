import { isMuted, variationOf } from '../controller';
import { libraryHintText } from './SoundLibraryBanner';
import { failureLines } from './failureLines';
import type { MixerState, Preset, Track } from './types';
import { VARIATION_LABELS } from './variationLabels';

const MINUTE_MS = 60_000;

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
  if (after === state.clearedTracks) return ['混音已恢复'];
  const added = after.filter((track) => !before.some((old) => old.trackId === track.trackId));
  const removed = before.filter((track) => !after.some((kept) => kept.trackId === track.trackId));
  if (added.length === 1 && removed.length === 0) return [`${added[0].name} 已添加`];
  if (removed.length === 1 && added.length === 0) return [`${removed[0].name} 已移除`];
  if (after.length === 0 && removed.length > 1) return ['混音已清除'];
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
    .map((track) => `${track.name} ${VARIATION_LABELS[variationOf(track)]}`);
}

function presetChanges(before: MixerState, after: MixerState): string[] {
  return [...storedPresetChanges(before, after), ...presetListChanges(before, after)];
}

// A new preset is said to be saved once a write that holds it has succeeded: a write that
// fails is told by the window's notice instead.
function storedPresetChanges(before: MixerState, after: MixerState): string[] {
  if (before.newlyStoredPresets === after.newlyStoredPresets) return [];
  const stored = after.newlyStoredPresets.filter((preset) => after.presets.some((live) => live.id === preset.id));
  return stored.length === 1 ? [`已保存预设 ${stored[0].name}`] : [];
}

function presetListChanges(state: MixerState, next: MixerState): string[] {
  const [before, after] = [state.presets, next.presets];
  if (before === after) return [];
  const added = after.filter((preset) => !before.some((old) => old.id === preset.id));
  const removed = before.filter((preset) => !after.some((kept) => kept.id === preset.id));
  if (added.length === 1 && removed.length === 0) {
    // An undo brings back what the store held before; a new preset waits for its write.
    const undone = state.deletedPresets.some((deleted) => deleted.preset.id === added[0].id);
    return undone ? [`已恢复预设 ${added[0].name}`] : [];
  }
  if (added.length > 0) return [];
  if (removed.length === 1) return [`已删除预设 ${removed[0].name}`];
  // Loading a preset marks it as used last; replacing one gives it new sounds as well.
  let changed: { preset: Preset; old: Preset } | undefined;
  for (const preset of after) {
    const old = before.find((candidate) => candidate.id === preset.id);
    if (old !== undefined && preset.updatedAt > old.updatedAt) changed = { preset, old };
  }
  if (!changed) return [];
  return [`${changed.preset.tracks !== changed.old.tracks ? '已替换预设' : '已加载预设'} ${changed.preset.name}`];
}

function playingChange(before: MixerState, after: MixerState): string[] {
  if (before.playing === after.playing) return [];
  return [after.playing ? '正在播放' : '已暂停'];
}

function muteChange(before: MixerState, after: MixerState): string[] {
  if (isMuted(before.globalVolume) === isMuted(after.globalVolume)) return [];
  return [isMuted(after.globalVolume) ? '已静音' : '已取消静音'];
}

function sleepTimerChanges(before: MixerState, after: MixerState): string[] {
  const was = before.sleepRemainingMs;
  const now = after.sleepRemainingMs;
  if (was === null && now !== null) return [`睡眠定时器已开启，${Math.round(now / MINUTE_MS)} 分钟后停止`];
  // A cancel may come at any moment, during the fade too, and the mix then plays on.
  if (was !== null && now === null) return [after.sleepCancelled ? '睡眠定时器已取消' : '睡眠定时器已结束'];
  if (!before.sleepFading && after.sleepFading) return ['睡眠定时器时间到，声音渐弱'];
  if (was !== null && now !== null && was > MINUTE_MS && now <= MINUTE_MS && now > 0) return ['睡眠定时器还剩 1 分钟'];
  return [];
}

function libraryHintChange(before: MixerState, after: MixerState): string[] {
  if (after.libraryHint === null || after.libraryHint.count === before.libraryHint?.count) return [];
  return [libraryHintText(after.libraryHint, after.downloading)];
}

function downloadChanges(before: MixerState, after: MixerState): string[] {
  if (!before.downloading && after.downloading) return ['正在下载音频资源'];
  if (before.downloading && !after.downloading) {
    if (after.downloadError !== '') return [`音频资源下载失败：${failureLines(after.downloadError).sentence}`];
    return [after.soundsInstalled ? '音频资源已下载' : '已取消下载'];
  }
  return [];
}

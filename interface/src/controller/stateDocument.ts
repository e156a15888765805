import { readVariationMode, type VariationMode } from '../audio';
import type { Preset, PresetTrack, Track } from './types';
import { variationOf, withVariation } from './variation';

/** One track of the stored mix; the display name comes from the catalogue on reading. */
export interface MixEntry {
  trackId: string;
  soundId: string;
  volume: number;
  /** Absent for a steady track, so a steady mix is stored as it always was. */
  variation?: VariationMode;
}

/** The one record that keeps the user's state between runs. */
export interface StateDocument {
  version: 1;
  globalVolume: number;
  presets: Preset[];
  mix: MixEntry[];
}

export const DEFAULT_GLOBAL_VOLUME = 0.6;

export function defaultStateDocument(): StateDocument {
  return { version: 1, globalVolume: DEFAULT_GLOBAL_VOLUME, presets: [], mix: [] };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

function readPresetTrack(value: unknown): PresetTrack | null {
  if (!isRecord(value) || typeof value.soundId !== 'string' || !isNumber(value.volume)) return null;
  return withVariation({ soundId: value.soundId, volume: value.volume }, readVariationMode(value.variation));
}

function readPreset(value: unknown): Preset | null {
  if (!isRecord(value)) return null;
  const { id, name, tracks, createdAt, updatedAt } = value;
  if (typeof id !== 'string' || typeof name !== 'string' || !Array.isArray(tracks)) return null;
  if (!isNumber(createdAt) || !isNumber(updatedAt)) return null;
  return { id, name, tracks: readList(tracks, readPresetTrack), createdAt, updatedAt };
}

function readMixEntry(value: unknown): MixEntry | null {
  if (!isRecord(value)) return null;
  const { trackId, soundId, volume } = value;
  if (typeof trackId !== 'string' || typeof soundId !== 'string' || !isNumber(volume)) return null;
  return withVariation({ trackId, soundId, volume }, readVariationMode(value.variation));
}

function readList<T>(list: unknown, readItem: (item: unknown) => T | null): T[] {
  if (!Array.isArray(list)) return [];
  const items: T[] = [];
  for (const item of list) {
    const read = readItem(item);
    if (read) items.push(read);
  }
  return items;
}

/**
 * Reads a stored value member by member. A version-1 document always gives a document:
 * a bad member takes its default and bad entries are left out, so one damaged preset
 * never costs the others. Anything else (another version, not an object) gives null:
 * it cannot be read at all.
 */
export function readStateDocument(value: unknown): StateDocument | null {
  if (!isRecord(value) || value.version !== 1) return null;
  return {
    version: 1,
    globalVolume: isNumber(value.globalVolume) ? value.globalVolume : DEFAULT_GLOBAL_VOLUME,
    presets: readList(value.presets, readPreset),
    mix: readList(value.mix, readMixEntry),
  };
}

/** The document to write, with its members in their fixed order. */
export function buildStateDocument(globalVolume: number, presets: readonly Preset[], tracks: readonly Track[]): StateDocument {
  return {
    version: 1,
    globalVolume,
    presets: presets.map((preset) => ({
      id: preset.id,
      name: preset.name,
      tracks: preset.tracks.map((track) => withVariation({ soundId: track.soundId, volume: track.volume }, variationOf(track))),
      createdAt: preset.createdAt,
      updatedAt: preset.updatedAt,
    })),
    mix: tracks.map((track) =>
      withVariation({ trackId: track.trackId, soundId: track.soundId, volume: track.volume }, variationOf(track)),
    ),
  };
}

import './PresetList.css';
import { CrossIcon } from './CrossIcon';
import type { Preset } from './types';

export interface PresetListProps {
  presets: readonly Preset[];
  onLoadPreset: (presetId: string) => void;
  onDeletePreset: (presetId: string) => void;
}

/** Saved mixes, the one saved or loaded last at the top. */
export function PresetList({ presets, onLoadPreset, onDeletePreset }: PresetListProps) {
  if (presets.length === 0) return (
    <div class="presetEmpty" tabIndex={-1}>
      暂无预设
    </div>
  );
  return (
    <div class="presetList">
      {byLatestUse(presets).map((preset) => (
        <div key={preset.id} class="presetRow">
          <button type="button" class="presetLoad" title="加载预设" onClick={() => onLoadPreset(preset.id)}>
            <span class="presetName">{preset.name}</span>
            <span class="presetMeta">{preset.tracks.length} 个声音</span>
          </button>
          <button
            type="button"
            class="presetDelete"
            title="删除预设"
            aria-label={`删除预设 ${preset.name}`}
            onClick={() => onDeletePreset(preset.id)}
          >
            <CrossIcon />
          </button>
        </div>
      ))}
    </div>
  );
}

/** A sorted copy, latest `updatedAt` first; the sort is stable, so ties keep the list's order. */
export function byLatestUse(presets: readonly Preset[]): Preset[] {
  return [...presets].sort((a, b) => b.updatedAt - a.updatedAt);
}

import './PresetList.css';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { catalogueName, hasKnownSound } from '../controller';
import { CrossIcon } from './CrossIcon';
import { StrokeIcon } from './StrokeIcon';
import type { DeletedPreset, Preset } from './types';
import { texts } from '../i18n';

export interface PresetListProps {
  presets: readonly Preset[];
  /** Presets just deleted: each keeps its row, with a way to bring it back, for a few seconds. */
  deletedPresets: readonly DeletedPreset[];
  /** The preset loaded last, marked as the tray marks it. */
  selectedPresetId: string | null;
  onLoadPreset: (presetId: string) => void;
  onDeletePreset: (presetId: string) => void;
  onUndoDelete: (presetId: string) => void;
}

/**
 * Saved mixes in the list's own order (the newest made first, as the tray has them);
 * loading one moves nothing. A deleted preset leaves a row
 * of the same size in its place for as long as it can be brought back, with no control
 * where its delete button was: nothing moves under a pointer that clicks twice.
 */
export function PresetList(props: PresetListProps) {
  const { presets, deletedPresets, selectedPresetId } = props;
  // After a delete the keyboard goes on at the row's undo button; after an undo, at the preset.
  const focusNext = useRef<{ presetId: string; control: string } | null>(null);
  useLayoutEffect(() => {
    const next = focusNext.current;
    focusNext.current = null;
    if (next === null) return;
    const active = document.activeElement;
    if (active !== null && active !== document.body) return;
    document.querySelector<HTMLElement>(`.presetRow[data-preset-id="${CSS.escape(next.presetId)}"] ${next.control}`)?.focus();
  });

  const t = texts();
  if (presets.length === 0 && deletedPresets.length === 0) return (
    <div class="presetEmpty" tabIndex={-1}>
      {t.noPresets}
    </div>
  );
  const deletedIds = new Set(deletedPresets.map((deleted) => deleted.preset.id));
  const rows = withDeletedRows(presets, deletedPresets);
  return (
    <div class="presetList">
      {rows.map((preset) =>
        deletedIds.has(preset.id) ? (
          <div key={preset.id} class="presetRow presetRowDeleted" data-preset-id={preset.id}>
            <div class="presetDeletedNote">
              <span class="presetDeletedText">{t.presetDeleted(preset.name)}</span>
              <button
                type="button"
                class="presetUndo"
                aria-label={t.undoPresetDelete(preset.name)}
                onClick={() => {
                  focusNext.current = { presetId: preset.id, control: '.presetLoad' };
                  props.onUndoDelete(preset.id);
                }}
              >
                {t.undo}
              </button>
            </div>
          </div>
        ) : (
          <div key={preset.id} class={preset.id === selectedPresetId ? 'presetRow presetRowCurrent' : 'presetRow'} data-preset-id={preset.id}>
            {hasKnownSound(preset) ? (
              <button
                type="button"
                class="presetLoad"
                title={t.loadPreset}
                aria-current={preset.id === selectedPresetId ? 'true' : undefined}
                onClick={() => props.onLoadPreset(preset.id)}
              >
                {preset.id === selectedPresetId && (
                  <StrokeIcon class="presetCurrentIcon" size={14}>
                    <path d="M5 12.5l4.5 4.5L19 7.5" />
                  </StrokeIcon>
                )}
                <span class="presetName">{preset.name}</span>
                <span class="presetMeta">{t.presetSoundCount(knownSoundCount(preset))}</span>
              </button>
            ) : (
              // Its last sound was removed: nothing to load, and it says so instead of emptying the mix.
              <button type="button" class="presetLoad presetLoadEmpty" title={t.presetEmptyTooltip} aria-disabled="true">
                <span class="presetName">{preset.name}</span>
                <span class="presetMeta">{t.presetNoSounds}</span>
              </button>
            )}
            <button
              type="button"
              class="presetDelete"
              title={t.deletePreset}
              aria-label={t.deletePresetNamed(preset.name)}
              onClick={() => {
                focusNext.current = { presetId: preset.id, control: '.presetUndo' };
                props.onDeletePreset(preset.id);
              }}
            >
              <CrossIcon />
            </button>
          </div>
        ),
      )}
    </div>
  );
}

/**
 * The list with each preset deleted a moment ago back where it stood: the latest deletion
 * first, so that each goes back into the list it was taken from.
 */
function withDeletedRows(presets: readonly Preset[], deletedPresets: readonly DeletedPreset[]): Preset[] {
  const rows = [...presets];
  for (const { preset, index } of [...deletedPresets].reverse()) rows.splice(Math.min(index, rows.length), 0, preset);
  return rows;
}

/** The preset's sounds that the catalogue has: the ones a load brings into the mix. */
function knownSoundCount(preset: Preset): number {
  return preset.tracks.filter((track) => catalogueName(track.soundId) !== undefined).length;
}

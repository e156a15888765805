import './MixerTrackRow.css';
import { useEffect, useRef } from 'preact/hooks';
import { VARIATION_MODES, type VariationMode } from '../audio';
import { variationOf } from '../controller';
import { CrossIcon } from './CrossIcon';
import { followLevel } from './levelMarks';
import type { Track } from './types';
import { variationLabel, variationTooltip } from './variationLabels';
import { VolumeSlider } from './VolumeSlider';
import { soundName, texts } from '../i18n';

export interface MixerTrackRowProps {
  track: Track;
  onUpdateVolume: (trackId: string, volume: number) => void;
  onRemoveTrack: (trackId: string) => void;
  onSetVariation: (trackId: string, mode: VariationMode) => void;
  /** The share of its slider's level a track plays at now. */
  trackLevel: (trackId: string) => number;
}

/**
 * One sound of the mix: its name, its mode, its volume in per cent, a slider and a remove
 * button. While the track varies, the slider's track shows where its level is now.
 */
export function MixerTrackRow({ track, onUpdateVolume, onRemoveTrack, onSetVariation, trackLevel }: MixerTrackRowProps) {
  const { trackId, volume } = track;
  const name = soundName(track.soundId, track.name);
  const t = texts();
  const mode = variationOf(track);
  const percent = `${Math.round(volume * 100)}%`;
  const sliderRef = useRef<HTMLInputElement>(null);
  useLevelMark(sliderRef, mode === 'steady' ? null : () => trackLevel(trackId));
  const nextMode = VARIATION_MODES[(VARIATION_MODES.indexOf(mode) + 1) % VARIATION_MODES.length];
  return (
    <div class="mixerTrack volumeRow">
      <div class="mixerTrackInfo">
        <span class="mixerTrackName" title={name}>
          {name}
        </span>
        <button
          type="button"
          class={mode === 'steady' ? 'mixerTrackVariation' : 'mixerTrackVariation mixerTrackVariationActive'}
          title={variationTooltip()}
          aria-label={t.variationButton(name, variationLabel(mode))}
          onClick={() => onSetVariation(trackId, nextMode)}
        >
          {variationLabel(mode)}
        </button>
      </div>
      <span class="mixerTrackVolume volumeRowValue">{percent}</span>
      <VolumeSlider
        inputRef={sliderRef}
        varying={mode !== 'steady'}
        volume={volume}
        label={t.trackVolume(name)}
        valueText={percent}
        onVolume={(value) => onUpdateVolume(trackId, value)}
      />
      <button
        type="button"
        class="mixerTrackRemove volumeRowButton"
        title={t.remove}
        aria-label={t.removeNamed(name)}
        onClick={() => onRemoveTrack(trackId)}
      >
        <CrossIcon />
      </button>
    </div>
  );
}

/**
 * Keeps the slider's `--level-share` at the level now, as a share of the slider's own
 * level (the style sheet scales it by the volume, so a moved thumb takes the mark along at
 * once), moved only when it has moved by half a per cent. The thumb stays where it is.
 */
function useLevelMark(sliderRef: { current: HTMLInputElement | null }, level: (() => number) | null): void {
  const read = useRef(level);
  read.current = level;
  const varying = level !== null;
  useEffect(() => {
    const slider = sliderRef.current;
    if (!varying || !slider) return;
    let shown = -1;
    const stop = followLevel(() => {
      const share = Math.round((read.current?.() ?? 1) * 200) / 200;
      if (share === shown) return;
      shown = share;
      slider.style.setProperty('--level-share', String(share));
    });
    return () => {
      stop();
      slider.style.removeProperty('--level-share');
    };
  }, [varying, sliderRef]);
}

import './MixerTrackRow.css';
import type { JSX } from 'preact';
import { CrossIcon } from './CrossIcon';
import type { Track } from './types';

export interface MixerTrackRowProps {
  track: Track;
  onUpdateVolume: (trackId: string, volume: number) => void;
  onRemoveTrack: (trackId: string) => void;
}

/** One sound of the mix: its name, its volume in per cent, a remove button and a slider. */
export function MixerTrackRow({ track, onUpdateVolume, onRemoveTrack }: MixerTrackRowProps) {
  const { trackId, name, volume } = track;
  const percent = Math.round(volume * 100);
  // The style sheet paints the slider's track up to this point in the accent colour.
  const sliderStyle = { '--volume-progress': `${volume * 100}%` } as JSX.CSSProperties;
  return (
    <div class="mixerTrack">
      <div class="mixerTrackInfo">
        <span class="mixerTrackName" title={name}>
          {name}
        </span>
      </div>
      <span class="mixerTrackVolume">{percent}%</span>
      <button type="button" class="mixerTrackRemove" title="移除" aria-label={`移除 ${name}`} onClick={() => onRemoveTrack(trackId)}>
        <CrossIcon />
      </button>
      <input
        type="range"
        class="volumeSlider"
        min="0"
        max="1"
        step="0.01"
        value={volume}
        style={sliderStyle}
        aria-label={`${name} 音量`}
        aria-valuetext={`${percent}%`}
        onInput={(event) => onUpdateVolume(trackId, parseFloat(event.currentTarget.value))}
      />
    </div>
  );
}

import './MixerTrackRow.css';
import { CrossIcon } from './CrossIcon';
import type { Track } from './types';
import { VolumeSlider } from './VolumeSlider';

export interface MixerTrackRowProps {
  track: Track;
  onUpdateVolume: (trackId: string, volume: number) => void;
  onRemoveTrack: (trackId: string) => void;
}

/** One sound of the mix: its name, its volume in per cent, a slider and a remove button. */
export function MixerTrackRow({ track, onUpdateVolume, onRemoveTrack }: MixerTrackRowProps) {
  const { trackId, name, volume } = track;
  const percent = `${Math.round(volume * 100)}%`;
  return (
    <div class="mixerTrack volumeRow">
      <div class="mixerTrackInfo">
        <span class="mixerTrackName" title={name}>
          {name}
        </span>
      </div>
      <span class="mixerTrackVolume volumeRowValue">{percent}</span>
      <VolumeSlider volume={volume} label={`${name} 音量`} valueText={percent} onVolume={(value) => onUpdateVolume(trackId, value)} />
      <button
        type="button"
        class="mixerTrackRemove volumeRowButton"
        title="移除"
        aria-label={`移除 ${name}`}
        onClick={() => onRemoveTrack(trackId)}
      >
        <CrossIcon />
      </button>
    </div>
  );
}

import './MasterVolume.css';
import { isMuted } from '../controller';
import { StrokeIcon } from './StrokeIcon';
import { VolumeSlider } from './VolumeSlider';
import { texts } from '../i18n';

export interface MasterVolumeProps {
  volume: number;
  onSetVolume: (volume: number) => void;
  onToggleMute: () => void;
}

/**
 * The master volume, the one the tray and the desktop's media controls set: a slider like a
 * track's, and its speaker as the mute switch, which unmutes to the last audible volume.
 */
export function MasterVolume({ volume, onSetVolume, onToggleMute }: MasterVolumeProps) {
  const muted = isMuted(volume);
  const t = texts();
  const value = muted ? t.muted : `${Math.round(volume * 100)}%`;
  return (
    <div class={muted ? 'masterVolume volumeRow masterVolumeMuted' : 'masterVolume volumeRow'}>
      <span class="masterVolumeLabel">{t.masterVolume}</span>
      <span class="masterVolumeValue volumeRowValue">{value}</span>
      <VolumeSlider volume={volume} label={t.masterVolume} valueText={value} onVolume={onSetVolume} />
      <button
        type="button"
        class="masterMute volumeRowButton"
        title={muted ? t.unmute : t.mute}
        aria-label={t.mute}
        aria-pressed={muted ? 'true' : 'false'}
        onClick={() => onToggleMute()}
      >
        <SpeakerIcon muted={muted} />
      </button>
    </div>
  );
}

function SpeakerIcon({ muted }: { muted: boolean }) {
  return (
    <StrokeIcon class="speakerIcon" size={16}>
      <path d="M3 9h4l5-4v14l-5-4H3z" />
      {muted ? <path d="M16 9l6 6M22 9l-6 6" /> : <path d="M16 8.5a5 5 0 010 7M19 5.5a9 9 0 010 13" />}
    </StrokeIcon>
  );
}

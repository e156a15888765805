import './VolumeSlider.css';
import type { JSX, Ref } from 'preact';

export interface VolumeSliderProps {
  volume: number;
  /** The accessible name ("溪流 音量", "总音量"). */
  label: string;
  /** What a screen reader says for the value ("35%", "静音"). */
  valueText: string;
  onVolume: (volume: number) => void;
  /** A level that moves under the slider's own: its track also shows where it is now. */
  varying?: boolean;
  inputRef?: Ref<HTMLInputElement>;
}

/** A volume from 0 to 1 in steps of 0.01, painted teal up to its value; every step reports. */
export function VolumeSlider({ volume, label, valueText, onVolume, varying = false, inputRef }: VolumeSliderProps) {
  // The style sheet paints the slider's track up to this point in the accent colour.
  const sliderStyle = { '--volume-progress': `${volume * 100}%` } as JSX.CSSProperties;
  return (
    <input
      ref={inputRef}
      type="range"
      class={varying ? 'volumeSlider volumeSliderVarying' : 'volumeSlider'}
      min="0"
      max="1"
      step="0.01"
      value={volume}
      style={sliderStyle}
      aria-label={label}
      aria-valuetext={valueText}
      onInput={(event) => onVolume(parseFloat(event.currentTarget.value))}
    />
  );
}

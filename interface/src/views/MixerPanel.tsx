import './MixerPanel.css';
import { useRef, useState } from 'preact/hooks';
import type { VariationMode } from '../audio';
import { defaultPresetName } from '../controller';
import { useFocusKeeper, type KeptControls } from './focusKeeper';
import { MixerTrackRow } from './MixerTrackRow';
import { PresetList } from './PresetList';
import { SavePresetDialog } from './SavePresetDialog';
import { SleepTimerSection } from './SleepTimerSection';
import type { Preset, Track } from './types';

export interface MixerPanelProps {
  tracks: readonly Track[];
  playing: boolean;
  onUpdateVolume: (trackId: string, volume: number) => void;
  onRemoveTrack: (trackId: string) => void;
  onSetVariation: (trackId: string, mode: VariationMode) => void;
  trackLevel: (trackId: string) => number;
  onTogglePlay: () => void;
  onClearMix: () => void;
  presets: readonly Preset[];
  onSavePreset: (name: string) => void;
  onLoadPreset: (presetId: string) => void;
  onDeletePreset: (presetId: string) => void;
  sleepRemainingMs: number | null;
  sleepFading: boolean;
  onStartSleepTimer: (minutes: number) => void;
  onCancelSleepTimer: () => void;
}

// Removing a sound or a preset, clearing the mix and starting or ending the sleep timer
// take the pressed control away; the focus stays with the panel.
const KEPT_CONTROLS: readonly KeptControls[] = [
  { controls: '.mixerTrackRemove', otherwise: ['.mixerEmpty'] },
  { controls: '.playButton, .clearButton', otherwise: ['.mixerEmpty'] },
  { controls: '.presetDelete', otherwise: ['.mixerSectionAction:enabled', '.presetEmpty'] },
  { controls: '.sleepTimerControls button, .sleepTimerControls input' },
];

/** The right-hand column: the mix with its sliders, play and clear, presets and the sleep timer. */
export function MixerPanel(props: MixerPanelProps) {
  const { tracks, playing, presets } = props;
  const [dialogOpen, setDialogOpen] = useState(false);
  const [presetName, setPresetName] = useState('');
  const [customMinutes, setCustomMinutes] = useState('60');
  const saveActionRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLElement>(null);
  useFocusKeeper(panelRef, KEPT_CONTROLS);
  const hasTracks = tracks.length > 0;

  const openDialog = () => {
    if (!hasTracks) return;
    setPresetName(defaultPresetName());
    setDialogOpen(true);
  };
  const closeDialog = () => {
    setDialogOpen(false);
    // Keyboard users continue from the button that opened the dialog.
    saveActionRef.current?.focus();
  };
  const submitDialog = () => {
    // The mix may have emptied behind the open dialog (a preset loaded from the tray).
    if (!hasTracks) return;
    const name = presetName.trim();
    if (name === '') return;
    props.onSavePreset(name);
    setPresetName('');
    closeDialog();
  };

  // The dialog is drawn beside the panel, not inside it: the panel's backdrop blur
  // would make it the frame of a fixed overlay, and its scrolling would clip it.
  return (
    <>
      <aside class="mixerPanel" ref={panelRef}>
        <div class="mixerTitle">混音台</div>
        <div class="mixerTracks">
          {hasTracks ? (
            tracks.map((track) => (
              <MixerTrackRow
                key={track.trackId}
                track={track}
                onUpdateVolume={props.onUpdateVolume}
                onRemoveTrack={props.onRemoveTrack}
                onSetVariation={props.onSetVariation}
                trackLevel={props.trackLevel}
              />
            ))
          ) : (
            <div class="mixerEmpty" tabIndex={-1}>
              <p>从左侧选择声音以开始混音</p>
            </div>
          )}
        </div>
        {hasTracks && (
          <div class="mixerControls">
            <button type="button" class="playButton" onClick={props.onTogglePlay}>
              {playing ? '暂停' : '播放'}
            </button>
            <button type="button" class="clearButton" onClick={props.onClearMix}>
              清除
            </button>
          </div>
        )}
        <section class="mixerSection">
          <div class="mixerSectionHeader">
            <span class="mixerSectionTitle">预设</span>
            <button ref={saveActionRef} type="button" class="mixerSectionAction" disabled={!hasTracks} onClick={openDialog}>
              保存
            </button>
          </div>
          <PresetList presets={presets} onLoadPreset={props.onLoadPreset} onDeletePreset={props.onDeletePreset} />
        </section>
        <SleepTimerSection
          sleepRemainingMs={props.sleepRemainingMs}
          sleepFading={props.sleepFading}
          customMinutes={customMinutes}
          onCustomMinutesInput={setCustomMinutes}
          onStartSleepTimer={props.onStartSleepTimer}
          onCancelSleepTimer={props.onCancelSleepTimer}
        />
      </aside>
      {dialogOpen && <SavePresetDialog name={presetName} onNameInput={setPresetName} onSubmit={submitDialog} onClose={closeDialog} />}
    </>
  );
}

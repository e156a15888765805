import './MixerPanel.css';
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { VariationMode } from '../audio';
import { defaultPresetName } from '../controller';
import { useDoubleClickGuard } from './doubleClickGuard';
import { useFocusKeeper, type KeptControls } from './focusKeeper';
import { MasterVolume } from './MasterVolume';
import { MixerTrackRow } from './MixerTrackRow';
import { PresetList } from './PresetList';
import { WindowMenu } from './WindowMenu';
import { SavePresetDialog } from './SavePresetDialog';
import { SleepTimerSection } from './SleepTimerSection';
import type { DeletedPreset, Preset, Track } from './types';
import { texts, type Language } from '../i18n';

export interface MixerPanelProps {
  tracks: readonly Track[];
  playing: boolean;
  globalVolume: number;
  onUpdateVolume: (trackId: string, volume: number) => void;
  onRemoveTrack: (trackId: string) => void;
  onSetVariation: (trackId: string, mode: VariationMode) => void;
  trackLevel: (trackId: string) => number;
  onSetMasterVolume: (volume: number) => void;
  onToggleMute: () => void;
  onTogglePlay: () => void;
  onClearMix: () => void;
  /** The tracks a clear just took away, while they can be brought back. */
  clearedTracks: readonly Track[] | null;
  onUndoClear: () => void;
  presets: readonly Preset[];
  deletedPresets: readonly DeletedPreset[];
  selectedPresetId: string | null;
  onSavePreset: (name: string) => void;
  onReplacePreset: (presetId: string) => void;
  onLoadPreset: (presetId: string) => void;
  onDeletePreset: (presetId: string) => void;
  onUndoDeletePreset: (presetId: string) => void;
  sleepRemainingMs: number | null;
  sleepFading: boolean;
  onStartSleepTimer: (minutes: number) => void;
  onCancelSleepTimer: () => void;
  /** Inside the desktop program: the window's menu, to close the window or quit. */
  windowMenu?: { onCloseWindow: () => void; onQuit: () => void };
  /** The language chosen (null: the system's), and the way to choose another. */
  languageChoice: Language | null;
  onChooseLanguage: (choice: Language | null) => void;
}

// Removing a sound or a preset, clearing the mix (and bringing it back), the end of an
// undo's time and starting or ending the sleep timer take the pressed control away; the
// focus stays with the panel.
const KEPT_CONTROLS: readonly KeptControls[] = [
  { controls: '.mixerTrackRemove', otherwise: ['.mixerEmpty'] },
  { controls: '.playButton, .clearButton', otherwise: ['.mixerUndo', '.mixerEmpty'] },
  { controls: '.mixerUndo', otherwise: ['.playButton', '.mixerEmpty'] },
  { controls: '.presetDelete', otherwise: ['.mixerSectionAction:enabled', '.presetEmpty'] },
  { controls: '.presetUndo', otherwise: ['.presetLoad', '.mixerSectionAction:enabled', '.presetEmpty'] },
  { controls: '.sleepTimerControls button, .sleepTimerControls input' },
];

/** The right-hand column: the mix with its sliders, the master volume, play and clear, presets and the sleep timer. */
export function MixerPanel(props: MixerPanelProps) {
  const { tracks, playing, presets } = props;
  const [dialogOpen, setDialogOpen] = useState(false);
  const [presetName, setPresetName] = useState('');
  // The preset that saving under the typed name would replace, once the dialog has asked.
  const [replacing, setReplacing] = useState<Preset | null>(null);
  const [customMinutes, setCustomMinutes] = useState('60');
  const saveActionRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLElement>(null);
  useFocusKeeper(panelRef, KEPT_CONTROLS);
  useDoubleClickGuard(panelRef);
  const hasTracks = tracks.length > 0;

  // Keyboard users continue from the button that opened the dialog, once the page behind
  // it takes the focus again.
  const dialogWasOpen = useRef(false);
  useLayoutEffect(() => {
    if (dialogWasOpen.current && !dialogOpen) saveActionRef.current?.focus();
    dialogWasOpen.current = dialogOpen;
  }, [dialogOpen]);

  const openDialog = () => {
    if (!hasTracks) return;
    setPresetName(defaultPresetName());
    setReplacing(null);
    setDialogOpen(true);
  };
  const closeDialog = () => setDialogOpen(false);
  const onNameInput = (name: string) => {
    setPresetName(name);
    setReplacing(null);
  };
  const submitDialog = () => {
    // The mix may have emptied behind the open dialog (a preset loaded from the tray).
    if (!hasTracks) return;
    const name = presetName.trim();
    if (name === '') return;
    // Of presets sharing the name, the one highest in the list.
    const namesake = presets.find((preset) => preset.name === name);
    if (namesake && namesake.id !== replacing?.id) {
      setReplacing(namesake);
      return;
    }
    if (namesake) props.onReplacePreset(namesake.id);
    else props.onSavePreset(name);
    setPresetName('');
    closeDialog();
  };

  const t = texts();
  return (
    <>
      <aside class="mixerPanel" ref={panelRef}>
        <div class="mixerHeader">
          <div class="mixerTitle">{t.mixerTitle}</div>
          <WindowMenu hasTracks={hasTracks} onTogglePlay={props.onTogglePlay} {...props.windowMenu} languageChoice={props.languageChoice} onChooseLanguage={props.onChooseLanguage} />
        </div>
        {/* Above the tracks, it stays put while rows and the play row come and go. */}
        <MasterVolume volume={props.globalVolume} onSetVolume={props.onSetMasterVolume} onToggleMute={props.onToggleMute} />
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
              {props.clearedTracks !== null ? (
                <p class="mixerCleared">
                  {t.mixCleared}
                  <button type="button" class="mixerUndo" onClick={() => props.onUndoClear()}>
                    {t.undo}
                  </button>
                </p>
              ) : (
                <p>{t.mixerEmpty}</p>
              )}
            </div>
          )}
        </div>
        {hasTracks && (
          <div class="mixerControls">
            <button type="button" class="playButton" title={t.playTooltip(playing)} onClick={props.onTogglePlay}>
              {playing ? t.pause : t.play}
            </button>
            <button type="button" class="clearButton" onClick={props.onClearMix}>
              {t.clear}
            </button>
          </div>
        )}
        <section class="mixerSection">
          <div class="mixerSectionHeader">
            <span class="mixerSectionTitle">{t.presets}</span>
            <button ref={saveActionRef} type="button" class="mixerSectionAction" disabled={!hasTracks} onClick={openDialog}>
              {t.save}
            </button>
          </div>
          <PresetList
            presets={presets}
            deletedPresets={props.deletedPresets}
            selectedPresetId={props.selectedPresetId}
            onLoadPreset={props.onLoadPreset}
            onDeletePreset={props.onDeletePreset}
            onUndoDelete={props.onUndoDeletePreset}
          />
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
      {dialogOpen && (
        <SavePresetDialog
          name={presetName}
          replacing={replacing?.name ?? null}
          onNameInput={onNameInput}
          onSubmit={submitDialog}
          onClose={closeDialog}
        />
      )}
    </>
  );
}

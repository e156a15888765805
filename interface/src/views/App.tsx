import { useEffect, useMemo, useState } from 'preact/hooks';
import type { VariationMode } from '../audio';
import { MY_SOUNDS_CATEGORY } from '../catalogue';
import { texts, type Language } from '../i18n';
import type { MixerController } from '../controller/MixerController';
import { CategorySidebar, labelOf } from './CategorySidebar';
import { holdGlows } from './glowPacer';
import { holdLevelMarks } from './levelMarks';
import { useKeyboardShortcuts } from './keyboardShortcuts';
import { LiveRegion } from './LiveRegion';
import { MixerPanel } from './MixerPanel';
import { SoundGrid } from './SoundGrid';
import { SoundLibraryBanner } from './SoundLibraryBanner';
import { StorageNotices } from './StorageNotices';

/** The controller's view: the sound-library banner, then the three columns. */
export function App({ controller }: { controller: MixerController }) {
  const state = useControllerState(controller);
  const actions = useMemo(() => bindActions(controller), [controller]);
  const windowMenu = useMemo(() => ({ onCloseWindow: actions.onCloseWindow, onQuit: actions.onQuit }), [actions]);
  const { groups, selectedCategory, categoryLabels } = state;
  const sounds = useMemo(() => groups.find(([key]) => key === selectedCategory)?.[1] ?? [], [groups, selectedCategory]);
  useEffect(() => {
    holdGlows(state.windowCovered);
    holdLevelMarks(state.windowCovered);
  }, [state.windowCovered]);
  useKeyboardShortcuts(actions, state.tracks.length > 0, state.isDesktopHost);
  useFileDrops(state.isDesktopHost, actions.onDropFiles);

  return (
    <main class={state.stateRestored ? 'app' : 'app appRestoring'}>
      <h1 class="visuallyHidden">{texts().appHeading}</h1>
      <StorageNotices
        saveError={state.saveError}
        loadNotice={state.loadNotice}
        onRetrySave={actions.onRetrySave}
        onDismissLoadNotice={actions.onDismissLoadNotice}
      />
      {state.isDesktopHost && !state.soundsInstalled && (
        <SoundLibraryBanner
          downloading={state.downloading}
          downloadError={state.downloadError}
          downloadProgress={state.downloadProgress}
          hint={state.libraryHint}
          onInstallSounds={actions.onInstallSounds}
          onCancelInstall={actions.onCancelInstall}
        />
      )}
      <div class="mainLayout">
        <CategorySidebar
          categories={groups}
          selectedCategory={selectedCategory}
          onSelectCategory={actions.onSelectCategory}
          categoryLabels={categoryLabels}
        />
        {/* Keyed by category so every switch draws a fresh grid: its fade-in plays again
            and no focus or hover carries over from the previous category. */}
        <SoundGrid
          key={selectedCategory}
          sounds={sounds}
          categoryName={labelOf(categoryLabels, selectedCategory)}
          trackCount={state.tracks.length}
          trackBySoundId={state.trackBySoundId}
          isPlaying={state.playing}
          onAddSound={actions.onAddSound}
          onRemoveTrack={actions.onRemoveTrack}
          mySounds={
            selectedCategory === MY_SOUNDS_CATEGORY
              ? {
                  missing: state.mySoundsMissing,
                  messages: state.mySoundsMessages,
                  busy: state.mySoundsBusy,
                  isDesktopHost: state.isDesktopHost,
                  presets: state.presets,
                  onAddMySounds: actions.onAddMySounds,
                  onRenameMySound: actions.onRenameMySound,
                  onRemoveMySound: actions.onRemoveMySound,
                }
              : undefined
          }
        />
        <MixerPanel
          tracks={state.tracks}
          playing={state.playing}
          globalVolume={state.globalVolume}
          onUpdateVolume={actions.onUpdateVolume}
          onRemoveTrack={actions.onRemoveTrack}
          onSetVariation={actions.onSetVariation}
          trackLevel={actions.trackLevel}
          onSetMasterVolume={actions.onSetMasterVolume}
          onToggleMute={actions.onToggleMute}
          onTogglePlay={actions.onTogglePlay}
          onClearMix={actions.onClearMix}
          clearedTracks={state.clearedTracks}
          onUndoClear={actions.onUndoClear}
          presets={state.presets}
          deletedPresets={state.deletedPresets}
          selectedPresetId={state.selectedPresetId}
          onSavePreset={actions.onSavePreset}
          onReplacePreset={actions.onReplacePreset}
          onLoadPreset={actions.onLoadPreset}
          onDeletePreset={actions.onDeletePreset}
          onUndoDeletePreset={actions.onUndoDeletePreset}
          sleepRemainingMs={state.sleepRemainingMs}
          sleepFading={state.sleepFading}
          onStartSleepTimer={actions.onStartSleepTimer}
          onCancelSleepTimer={actions.onCancelSleepTimer}
          windowMenu={state.isDesktopHost ? windowMenu : undefined}
          languageChoice={state.languageChoice}
          onChooseLanguage={actions.onChooseLanguage}
        />
      </div>
      <LiveRegion controller={controller} />
    </main>
  );
}

/** The controller's current snapshot, redrawn whenever it publishes a new one. */
function useControllerState(controller: MixerController) {
  const [state, setState] = useState(() => controller.getState());
  useEffect(() => {
    const unsubscribe = controller.subscribe(() => setState(controller.getState()));
    // A change between the first draw and the subscription would otherwise be missed.
    setState(controller.getState());
    return unsubscribe;
  }, [controller]);
  return state;
}

/**
 * Files dropped anywhere on the window are taken in as the user's own sounds. The host
 * reads the dropped files itself; the page only says that a drop happened.
 */
function useFileDrops(isDesktopHost: boolean, onDropFiles: (files: ArrayLike<File>) => void) {
  useEffect(() => {
    if (!isDesktopHost) return undefined;
    // WebKitGTK shows dragged files as their addresses ("text/uri-list"), other engines as
    // "Files"; the host keeps only the local files of what was dropped.
    const carriesFiles = (event: DragEvent) =>
      ['Files', 'text/uri-list'].some((type) => event.dataTransfer?.types.includes(type) === true);
    const onDragOver = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
    };
    const onDrop = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      onDropFiles(event.dataTransfer?.files ?? []);
    };
    window.addEventListener('dragover', onDragOver);
    window.addEventListener('drop', onDrop);
    return () => {
      window.removeEventListener('dragover', onDragOver);
      window.removeEventListener('drop', onDrop);
    };
  }, [isDesktopHost, onDropFiles]);
}

/** The controller's operations as the views' callbacks, made once per controller. */
function bindActions(controller: MixerController) {
  return {
    onSelectCategory: (key: string) => controller.selectCategory(key),
    onAddSound: (soundId: string) => inBackground(controller.addSound(soundId)),
    onRemoveTrack: (trackId: string) => controller.removeFromMix(trackId),
    onUpdateVolume: (trackId: string, volume: number) => controller.updateVolume(trackId, volume),
    onSetVariation: (trackId: string, mode: VariationMode) => controller.setVariation(trackId, mode),
    trackLevel: (trackId: string) => controller.trackLevel(trackId),
    onSetMasterVolume: (volume: number) => controller.setMasterVolume(volume),
    onToggleMute: () => controller.toggleMute(),
    onTogglePlay: () => inBackground(controller.togglePlay()),
    onClearMix: () => controller.clearMix(),
    onUndoClear: () => inBackground(controller.undoClear()),
    onSavePreset: (name: string) => controller.savePreset(name),
    onReplacePreset: (presetId: string) => controller.replacePreset(presetId),
    onLoadPreset: (presetId: string) => inBackground(controller.loadPreset(presetId)),
    onDeletePreset: (presetId: string) => controller.deletePreset(presetId),
    onUndoDeletePreset: (presetId: string) => controller.undoDeletePreset(presetId),
    onStartSleepTimer: (minutes: number) => controller.startSleepTimer(minutes),
    onCancelSleepTimer: () => controller.cancelSleepTimer(),
    onInstallSounds: () => inBackground(controller.installSounds()),
    onAddMySounds: () => inBackground(controller.addMySounds()),
    onDropFiles: (files: ArrayLike<File>) => {
      controller.selectCategory(MY_SOUNDS_CATEGORY);
      inBackground(controller.importDroppedSounds(files));
    },
    onRenameMySound: (soundId: string, name: string) => controller.renameMySound(soundId, name),
    onRemoveMySound: (soundId: string) => inBackground(controller.removeMySound(soundId)),
    onQuit: () => controller.quit(),
    onCloseWindow: () => controller.closeWindow(),
    onCancelInstall: () => controller.cancelSoundsInstall(),
    onRetrySave: () => controller.retrySave(),
    onDismissLoadNotice: () => controller.dismissLoadNotice(),
    onChooseLanguage: (choice: Language | null) => controller.chooseLanguage(choice),
  };
}

// The user is shown no failure of these operations (a sound that cannot load simply
// stays out of the mix), so a rejection is dropped rather than left unhandled.
function inBackground(result: unknown): void {
  if (result instanceof Promise) result.catch(() => {});
}

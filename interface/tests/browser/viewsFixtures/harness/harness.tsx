// Draws single views from plain props, for the cases the whole interface cannot
// reach quickly (a catalogue with an unknown category, a sleep-timer fade). Every
// callback the views make is recorded in `harness.calls`.
// The shared sheets first: every view's own sheet, imported by the view, comes after them.
import '../../../../src/styles/tokens.css';
import '../../../../src/styles/base.css';
import { render, type ComponentChildren } from 'preact';
import { CategorySidebar, MixerPanel, SoundGrid } from '../../../../src/views';
import type { MixerPanelProps } from '../../../../src/views';
import type { SoundDefinition } from '../../../../src/catalogue';

type Call = [name: string, ...args: unknown[]];
type PanelValues = Pick<MixerPanelProps, 'tracks' | 'playing' | 'presets' | 'sleepRemainingMs' | 'sleepFading'> &
  Partial<Pick<MixerPanelProps, 'globalVolume' | 'clearedTracks' | 'deletedPresets' | 'selectedPresetId'>>;

export interface Harness {
  calls: Call[];
  showCatalogue(groups: [string, { id: string; name: string }[]][], selectedCategory: string): void;
  showPanel(values: PanelValues): void;
  /** The category of the user's own sounds with these sounds and presets. */
  showMySounds(sounds: { id: string; name: string }[], presets: MixerPanelProps['presets']): void;
}

declare global {
  interface Window {
    harness: Harness;
  }
}

const calls: Call[] = [];
const record =
  (name: string) =>
  (...args: unknown[]) => {
    calls.push([name, ...args]);
  };
const root = document.getElementById('root')!;
const LABELS = { Nature: '自然' };

function layout(children: ComponentChildren) {
  return (
    <main class="app">
      <div class="mainLayout">{children}</div>
    </main>
  );
}

window.harness = {
  calls,
  showCatalogue(groups, selectedCategory) {
    const categories = groups.map(
      ([key, sounds]) => [key, sounds.map((sound) => ({ ...sound, category: key }) as SoundDefinition)] as [string, SoundDefinition[]],
    );
    const sounds = categories.find(([key]) => key === selectedCategory)?.[1] ?? [];
    render(
      layout(
        <>
          <CategorySidebar categories={categories} selectedCategory={selectedCategory} onSelectCategory={record('onSelectCategory')} categoryLabels={LABELS} />
          <SoundGrid
            key={selectedCategory}
            sounds={sounds}
            categoryName={(LABELS as Record<string, string>)[selectedCategory] ?? selectedCategory}
            trackCount={0}
            trackBySoundId={new Map()}
            isPlaying={false}
            onAddSound={record('onAddSound')}
            onRemoveTrack={record('onRemoveTrack')}
          />
        </>,
      ),
      root,
    );
  },
  showMySounds(sounds, presets) {
    render(
      layout(
        <SoundGrid
          sounds={sounds.map((sound) => ({ ...sound, category: 'Mine' }) as SoundDefinition)}
          categoryName="我的声音"
          trackCount={0}
          trackBySoundId={new Map()}
          isPlaying={false}
          onAddSound={record('onAddSound')}
          onRemoveTrack={record('onRemoveTrack')}
          mySounds={{
            missing: new Set(),
            messages: [],
            busy: false,
            isDesktopHost: true,
            presets,
            onAddMySounds: record('onAddMySounds'),
            onRenameMySound: record('onRenameMySound'),
            onRemoveMySound: record('onRemoveMySound'),
          }}
        />,
      ),
      root,
    );
  },
  showPanel(values) {
    render(
      layout(
        <MixerPanel
          globalVolume={0.6}
          clearedTracks={null}
          deletedPresets={[]}
          selectedPresetId={null}
          languageChoice={null}
          onChooseLanguage={record('onChooseLanguage')}
          {...values}
          onUpdateVolume={record('onUpdateVolume')}
          onRemoveTrack={record('onRemoveTrack')}
          onSetVariation={record('onSetVariation')}
          trackLevel={() => 1}
          onSetMasterVolume={record('onSetMasterVolume')}
          onToggleMute={record('onToggleMute')}
          onTogglePlay={record('onTogglePlay')}
          onClearMix={record('onClearMix')}
          onUndoClear={record('onUndoClear')}
          onSavePreset={record('onSavePreset')}
          onReplacePreset={record('onReplacePreset')}
          onLoadPreset={record('onLoadPreset')}
          onDeletePreset={record('onDeletePreset')}
          onUndoDeletePreset={record('onUndoDeletePreset')}
          onStartSleepTimer={record('onStartSleepTimer')}
          onCancelSleepTimer={record('onCancelSleepTimer')}
        />,
      ),
      root,
    );
  },
};

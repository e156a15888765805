import './SoundGrid.css';
import { CATEGORY_PANEL_ID } from './CategorySidebar';
import { MySoundsGrid, type MySoundsGridProps } from './MySoundCards';
import { SoundCard } from './SoundCard';
import type { SoundDefinition, Track } from './types';
import { soundName, texts } from '../i18n';

export interface SoundGridProps {
  sounds: readonly SoundDefinition[];
  categoryName: string;
  trackCount: number;
  trackBySoundId: ReadonlyMap<string, Track>;
  isPlaying: boolean;
  onAddSound: (soundId: string) => void;
  onRemoveTrack: (trackId: string) => void;
  /** For the category of the user's own sounds: what its grid needs beyond the cards. */
  mySounds?: Omit<MySoundsGridProps, 'sounds' | 'trackBySoundId' | 'isPlaying' | 'onAddSound' | 'onRemoveTrack'>;
}

const TITLE_ID = 'categoryPanelTitle';

/** The sounds of the selected category as cards; a card puts its sound into the mix or takes it out. */
export function SoundGrid({ sounds, categoryName, trackCount, trackBySoundId, isPlaying, onAddSound, onRemoveTrack, mySounds }: SoundGridProps) {
  return (
    <div class="soundGridContainer" id={CATEGORY_PANEL_ID} role="tabpanel" aria-labelledby={TITLE_ID}>
      <header class="categoryTitle">
        <h2 class="categoryTitleText" id={TITLE_ID}>
          {categoryName}
        </h2>
        <p class="categoryTitleHint">{selectionHint(sounds.filter((sound) => trackBySoundId.has(sound.id)).length, trackCount)}</p>
      </header>
      {mySounds ? (
        <MySoundsGrid
          {...mySounds}
          sounds={sounds}
          trackBySoundId={trackBySoundId}
          isPlaying={isPlaying}
          onAddSound={onAddSound}
          onRemoveTrack={onRemoveTrack}
        />
      ) : (
        <div class="soundGrid">
          {sounds.map((sound) => {
            const track = trackBySoundId.get(sound.id);
            return (
              <SoundCard
                key={sound.id}
                name={soundName(sound.id, sound.name)}
                active={track !== undefined}
                playing={isPlaying}
                onToggle={() => (track ? onRemoveTrack(track.trackId) : onAddSound(sound.id))}
              />
            );
          })}
        </div>
      )}
    </div>
  );
}

/** How many of this category's sounds are in the mix, and the whole mix's count when it holds others too. */
function selectionHint(inCategory: number, inMix: number): string {
  const t = texts();
  if (inMix === 0) return t.gridNoneInMix;
  return inCategory === 0 ? t.gridNoneHere(inMix) : t.gridSomeHere(inCategory, inMix);
}

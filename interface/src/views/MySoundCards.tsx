import './MySoundCards.css';
import type { JSX } from 'preact';
import { useState } from 'preact/hooks';
import { catalogueName } from '../controller';
import { SoundCard } from './SoundCard';
import type { Preset, SoundDefinition, Track } from './types';
import { texts } from '../i18n';

export interface MySoundsGridProps {
  sounds: readonly SoundDefinition[];
  missing: ReadonlySet<string>;
  messages: readonly string[];
  busy: boolean;
  isDesktopHost: boolean;
  trackBySoundId: ReadonlyMap<string, Track>;
  /** The saved presets: removing a sound takes it out of those that hold it. */
  presets: readonly Preset[];
  isPlaying: boolean;
  onAddSound: (soundId: string) => void;
  onRemoveTrack: (trackId: string) => void;
  onAddMySounds: () => void;
  onRenameMySound: (soundId: string, name: string) => void;
  onRemoveMySound: (soundId: string) => void;
}

/** The user's own sounds: their cards, the card that adds more, and what the last import refused. */
export function MySoundsGrid(props: MySoundsGridProps) {
  const { sounds, missing, messages, busy, isDesktopHost, trackBySoundId, isPlaying, presets } = props;
  return (
    <>
      {!isDesktopHost ? (
        <p class="mySoundsNote">{texts().mySoundsNeedDesktop}</p>
      ) : (
        sounds.length === 0 && <p class="mySoundsNote">{texts().mySoundsEmpty}</p>
      )}
      {messages.length > 0 && (
        <ul class="mySoundsMessages" role="alert">
          {messages.map((message, index) => (
            <li key={index}>{message}</li>
          ))}
        </ul>
      )}
      <div class="soundGrid">
        {sounds.map((sound) => {
          const track = trackBySoundId.get(sound.id);
          return (
            <MySoundItem
              key={sound.id}
              sound={sound}
              missing={missing.has(sound.id)}
              removalNote={removalNote(sound.id, presets)}
              active={track !== undefined}
              playing={isPlaying}
              onToggle={() => (track ? props.onRemoveTrack(track.trackId) : props.onAddSound(sound.id))}
              onRename={(name) => props.onRenameMySound(sound.id, name)}
              onRemove={() => props.onRemoveMySound(sound.id)}
            />
          );
        })}
        {isDesktopHost && <AddSoundCard busy={busy} onAdd={props.onAddMySounds} />}
      </div>
    </>
  );
}

function AddSoundCard({ busy, onAdd }: { busy: boolean; onAdd: () => void }) {
  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    if (!busy) onAdd();
  };
  return (
    <div
      class="soundCard addSoundCard"
      role="button"
      tabIndex={0}
      aria-disabled={busy ? 'true' : 'false'}
      onClick={() => !busy && onAdd()}
      onKeyDown={onKeyDown}
    >
      <div class="soundCardName">{busy ? texts().addingSound : texts().addSound}</div>
    </div>
  );
}

interface MySoundItemProps {
  sound: SoundDefinition;
  missing: boolean;
  /** What a removal does to the presets, said in its confirmation; '' when it touches none. */
  removalNote: string;
  active: boolean;
  playing: boolean;
  onToggle: () => void;
  onRename: (name: string) => void;
  onRemove: () => void;
}

type Mode = 'idle' | 'renaming' | 'confirmingRemoval';

function MySoundItem({ sound, missing, removalNote, active, playing, onToggle, onRename, onRemove }: MySoundItemProps) {
  const [mode, setMode] = useState<Mode>('idle');
  const t = texts();
  const onRenameKey = (event: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      onRename(event.currentTarget.value);
      setMode('idle');
    } else if (event.key === 'Escape') {
      setMode('idle');
    }
  };
  return (
    <div class="mySoundItem">
      {mode === 'renaming' ? (
        <input
          class="mySoundRename"
          aria-label={t.newName(sound.name)}
          value={sound.name}
          maxLength={80}
          ref={(input) => input?.focus()}
          onKeyDown={onRenameKey}
          onBlur={() => setMode('idle')}
        />
      ) : missing ? (
        <div class="soundCard soundCardMissing" aria-disabled="true">
          <div class="soundCardName">{sound.name}</div>
          <div class="mySoundMissing">{t.fileMissing}</div>
        </div>
      ) : (
        <SoundCard name={sound.name} active={active} playing={playing} onToggle={onToggle} />
      )}
      <div class="mySoundActions">
        {mode === 'confirmingRemoval' ? (
          <div class="mySoundConfirm" role="group" aria-label={t.removeNamed(sound.name)}>
            <p class="mySoundConfirmText">
              {t.confirmRemoval}
              {removalNote && <span class="mySoundConfirmNote">{removalNote}</span>}
            </p>
            <div class="mySoundConfirmButtons">
              <button type="button" onClick={() => (setMode('idle'), onRemove())}>
                {t.remove}
              </button>
              <button type="button" onClick={() => setMode('idle')}>
                {t.cancel}
              </button>
            </div>
          </div>
        ) : (
          <>
            {!missing && (
              <button type="button" aria-label={t.renameNamed(sound.name)} onClick={() => setMode('renaming')}>
                {t.rename}
              </button>
            )}
            <button type="button" aria-label={t.removeNamed(sound.name)} onClick={() => setMode('confirmingRemoval')}>
              {t.remove}
            </button>
          </>
        )}
      </div>
    </div>
  );
}

/**
 * What removing the sound does to the presets: the ones that hold it lose it, and the
 * ones it is the last sound of are left with none.
 */
export function removalNote(soundId: string, presets: readonly Preset[]): string {
  const holding = presets.filter((preset) => preset.tracks.some((track) => track.soundId === soundId));
  if (holding.length === 0) return '';
  const emptied = holding.filter((preset) =>
    preset.tracks.every((track) => track.soundId === soundId || catalogueName(track.soundId) === undefined),
  );
  const names = (list: readonly Preset[]) => list.map((preset) => preset.name);
  return texts().removalInPresets(names(holding), names(emptied));
}

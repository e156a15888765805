import type { JSX } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { paceGlow } from './glowPacer';

export interface SoundCardProps {
  name: string;
  active: boolean;
  playing: boolean;
  onToggle: () => void;
}

/** One sound of the grid; lit while the sound is in the mix, glowing while the mix plays. */
export function SoundCard({ name, active, playing, onToggle }: SoundCardProps) {
  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    // Space would otherwise scroll the grid.
    event.preventDefault();
    onToggle();
  };
  const card = useRef<HTMLDivElement>(null);
  const glowing = active && playing;
  useEffect(() => (glowing && card.current ? paceGlow(card.current) : undefined), [glowing]);
  let className = 'soundCard';
  if (active) className += ' soundCardActive';
  if (glowing) className += ' soundCardPlaying';
  return (
    <div ref={card} class={className} role="button" tabIndex={0} aria-pressed={active ? 'true' : 'false'} onClick={onToggle} onKeyDown={onKeyDown}>
      <div class="soundCardName">{name}</div>
    </div>
  );
}

import { useEffect, useState } from 'preact/hooks';
import type { MixerController } from '../controller/MixerController';
import { texts } from '../i18n';
import { announcementsBetween } from './announcements';

/** Changes that follow one another this closely are read out as one sentence. */
const GATHER_MS = 150;

/**
 * A polite live region, not drawn, in which screen readers hear what changes in the mixer
 * (a sound added, playback paused, the timer ending) without the focus moving.
 */
export function LiveRegion({ controller }: { controller: MixerController }) {
  const text = useAnnouncement(controller);
  return (
    <div class="visuallyHidden" role="status" aria-live="polite">
      {text}
    </div>
  );
}

/**
 * Compares every state the controller publishes with the one before. Adding a sound and
 * the playback it starts arrive as two changes; they are gathered into one text. The
 * region is emptied first, so the same text said twice is read twice.
 */
function useAnnouncement(controller: MixerController): string {
  const [text, setText] = useState('');
  useEffect(() => {
    let previous = controller.getState();
    let gathered: string[] = [];
    let timer: ReturnType<typeof setTimeout> | undefined;
    const unsubscribe = controller.subscribe(() => {
      const next = controller.getState();
      const parts = announcementsBetween(previous, next);
      previous = next;
      if (parts.length === 0) return;
      if (gathered.length === 0) setText('');
      gathered.push(...parts);
      clearTimeout(timer);
      timer = setTimeout(() => {
        setText(gathered.join(texts().announcementJoiner));
        gathered = [];
      }, GATHER_MS);
    });
    return () => {
      unsubscribe();
      clearTimeout(timer);
    };
  }, [controller]);
  return text;
}

import { useEffect } from 'preact/hooks';

export interface ShortcutActions {
  onTogglePlay: () => void;
  onQuit: () => void;
  onCloseWindow: () => void;
}

// Controls that take Space themselves (a button presses, a field types a blank, a card
// toggles); a slider does not.
const TAKES_SPACE =
  'input:not([type="range"]), textarea, select, button, a[href], [role="button"], [role="tab"], [contenteditable]:not([contenteditable="false"]), dialog';

/**
 * The window's keys, as desktop programs have them: Space plays and pauses the mix
 * wherever no control takes it; inside the desktop host Ctrl+Q quits and Ctrl+W closes
 * the window (in a browser those stay the browser's).
 */
export function useKeyboardShortcuts(actions: ShortcutActions, hasTracks: boolean, inHost: boolean): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.isComposing) return;
      const modifiers = [event.ctrlKey, event.altKey, event.shiftKey, event.metaKey];
      if (inHost && event.ctrlKey && modifiers.filter(Boolean).length === 1) {
        const key = event.key.toLowerCase();
        if (key !== 'q' && key !== 'w') return;
        event.preventDefault();
        if (key === 'q') actions.onQuit();
        else actions.onCloseWindow();
        return;
      }
      if (event.key !== ' ' || modifiers.some(Boolean)) return;
      if (event.target instanceof Element && event.target.closest(TAKES_SPACE)) return;
      // Nothing else to do with Space here; held down, it does not repeat the toggle.
      event.preventDefault();
      if (hasTracks && !event.repeat) actions.onTogglePlay();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [actions, hasTracks, inHost]);
}

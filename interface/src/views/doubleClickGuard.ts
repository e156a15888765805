import type { RefObject } from 'preact';
import { useLayoutEffect } from 'preact/hooks';

const CONTROL = 'button, input, select, textarea, [role="button"]';

/**
 * Keeps the second press of a double click from landing on another control than the
 * first: a press that removes a row (a preset, a track) or the play and clear buttons
 * moves other controls up under the pointer, and a second press there would delete the
 * next preset or set a volume. The second press reaches the control the first pressed,
 * if that is still there; anything else under the pointer ignores it.
 */
export function useDoubleClickGuard(region: RefObject<HTMLElement>): void {
  useLayoutEffect(() => {
    const node = region.current;
    if (node === null) return undefined;
    let firstPressed: Element | null = null;
    const controlOf = (event: Event) => (event.target instanceof Element ? event.target.closest(CONTROL) : null);
    const guard = (event: MouseEvent) => {
      if (event.detail <= 1) {
        if (event.type === 'mousedown') firstPressed = controlOf(event);
        return;
      }
      if (controlOf(event) === firstPressed) return;
      event.preventDefault();
      event.stopPropagation();
    };
    for (const type of ['mousedown', 'mouseup', 'click'] as const) node.addEventListener(type, guard, true);
    return () => {
      for (const type of ['mousedown', 'mouseup', 'click'] as const) node.removeEventListener(type, guard, true);
    };
  }, [region]);
}

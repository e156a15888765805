import type { RefObject } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';

/** Controls of one kind, and where the focus goes once none of them is left. */
export interface KeptControls {
  controls: string;
  otherwise?: readonly string[];
}

interface Held {
  element: HTMLElement;
  kind: KeptControls;
  index: number;
}

/**
 * Keeps the keyboard focus in a region whose controls come and go with the state. When the
 * focused control is taken away (its row removed, or swapped for another control), the
 * focus goes to the control of the same kind now standing in its place, else to the last
 * of its kind, else to the first of `otherwise` on the page, instead of falling out of
 * the page and sending the keyboard user back to its start.
 */
export function useFocusKeeper(region: RefObject<HTMLElement>, kinds: readonly KeptControls[]): void {
  const held = useRef<Held | null>(null);

  useLayoutEffect(() => {
    const node = region.current;
    if (node === null) return undefined;
    const onFocusIn = (event: FocusEvent) => {
      const element = event.target as HTMLElement;
      const kind = kinds.find((candidate) => element.matches(candidate.controls));
      held.current = kind === undefined ? null : { element, kind, index: [...node.querySelectorAll(kind.controls)].indexOf(element) };
    };
    // Focus moved on to another element has a place; only a control taken away leaves it nowhere.
    const onFocusOut = (event: FocusEvent) => {
      if (event.relatedTarget !== null) held.current = null;
    };
    node.addEventListener('focusin', onFocusIn);
    node.addEventListener('focusout', onFocusOut);
    return () => {
      node.removeEventListener('focusin', onFocusIn);
      node.removeEventListener('focusout', onFocusOut);
    };
  }, [region, kinds]);

  // After every drawing: was the focused control taken away?
  useLayoutEffect(() => {
    const last = held.current;
    const node = region.current;
    if (last === null || node === null || last.element.isConnected) return;
    held.current = null;
    const active = document.activeElement;
    if (active !== null && active !== document.body) return;
    const same = node.querySelectorAll<HTMLElement>(last.kind.controls);
    const next = same[Math.min(last.index, same.length - 1)] ?? firstPresent(last.kind.otherwise ?? []);
    next?.focus();
  });
}

function firstPresent(selectors: readonly string[]): HTMLElement | undefined {
  for (const selector of selectors) {
    const element = document.querySelector<HTMLElement>(selector);
    if (element !== null) return element;
  }
  return undefined;
}

import './CategorySidebar.css';
import type { JSX } from 'preact';
import { categoryIcon } from './categoryIcon';
import type { SoundDefinition } from './types';
import { texts } from '../i18n';

/** The element the category tabs control: the grid of the selected category's sounds. */
export const CATEGORY_PANEL_ID = 'categoryPanel';

const categoryTabId = (categoryKey: string) => `categoryTab-${categoryKey}`;

export interface CategorySidebarProps {
  categories: readonly (readonly [string, readonly SoundDefinition[]])[];
  selectedCategory: string;
  onSelectCategory: (categoryKey: string) => void;
  categoryLabels: Readonly<Record<string, string>>;
}

/**
 * The list of categories as tabs; picking one asks the controller to show its sounds. The
 * list is one tab stop: the arrow keys, Home and End move between the tabs and select.
 */
export function CategorySidebar({
  categories,
  selectedCategory,
  onSelectCategory,
  categoryLabels,
}: CategorySidebarProps) {
  const keys = categories.map(([key]) => key);
  // The list's one tab stop is the selected tab, or the first while none is.
  const tabStop = keys.includes(selectedCategory) ? selectedCategory : keys[0];

  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLElement>) => {
    const current = keys.indexOf(selectedCategory);
    const target = tabAfterKey(event.key, current, keys.length);
    if (target === null) return;
    event.preventDefault();
    onSelectCategory(keys[target]);
    // The tabs are all drawn already; focus follows the selection at once.
    event.currentTarget.querySelectorAll<HTMLElement>('[role="tab"]')[target]?.focus();
  };

  return (
    <nav class="categorySidebar" role="tablist" aria-label={texts().categoryListLabel} onKeyDown={onKeyDown} onWheel={scrollStripSideways}>
      {keys.map((key) => {
        const label = labelOf(categoryLabels, key);
        const selected = key === selectedCategory;
        return (
          <button
            key={key}
            id={categoryTabId(key)}
            type="button"
            role="tab"
            class={selected ? 'categoryButton categoryButtonActive' : 'categoryButton'}
            aria-selected={selected ? 'true' : 'false'}
            aria-controls={CATEGORY_PANEL_ID}
            tabIndex={key === tabStop ? 0 : -1}
            title={label}
            onClick={() => onSelectCategory(key)}
          >
            <span class="iconContainer">{categoryIcon(key)}</span>
            {label}
          </button>
        );
      })}
    </nav>
  );
}

/** How far one step of a wheel that counts in lines moves the strip, in pixels. */
const WHEEL_LINE_PX = 40;

/**
 * In narrow windows the tabs lie in a strip that scrolls sideways, which an ordinary
 * mouse wheel (turning only up and down) would never reach: its turns move the strip.
 * The list standing beside the grid has nothing to scroll sideways and is left alone,
 * and so is a sideways gesture, which scrolls the strip by itself.
 */
function scrollStripSideways(event: JSX.TargetedWheelEvent<HTMLElement>) {
  const strip = event.currentTarget;
  if (strip.scrollWidth <= strip.clientWidth || Math.abs(event.deltaX) >= Math.abs(event.deltaY)) return;
  const unit =
    event.deltaMode === WheelEvent.DOM_DELTA_LINE ? WHEEL_LINE_PX : event.deltaMode === WheelEvent.DOM_DELTA_PAGE ? strip.clientWidth : 1;
  strip.scrollLeft += event.deltaY * unit;
  event.preventDefault();
}

/**
 * The tab a key moves to from tab `current` of `count`, or null for other keys. The list
 * stands vertically beside the grid and lies as a strip in narrow windows, so both pairs
 * of arrows move; they wrap around at the ends.
 */
function tabAfterKey(key: string, current: number, count: number): number | null {
  switch (key) {
    case 'ArrowDown':
    case 'ArrowRight':
      return (current + 1) % count;
    case 'ArrowUp':
    case 'ArrowLeft':
      return current <= 0 ? count - 1 : current - 1;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

/** A category without a label is shown by its key. */
export function labelOf(labels: Readonly<Record<string, string>>, key: string): string {
  return Object.hasOwn(labels, key) ? labels[key] : key;
}

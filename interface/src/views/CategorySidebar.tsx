import { categoryIcon } from './categoryIcon';
import type { SoundDefinition } from './types';

export interface CategorySidebarProps {
  categories: readonly (readonly [string, readonly SoundDefinition[]])[];
  selectedCategory: string;
  onSelectCategory: (categoryKey: string) => void;
  categoryLabels: Readonly<Record<string, string>>;
}

/** The list of categories; picking one asks the controller to show its sounds. */
export function CategorySidebar({
  categories,
  selectedCategory,
  onSelectCategory,
  categoryLabels,
}: CategorySidebarProps) {
  return (
    <nav class="categorySidebar" role="tablist" aria-label="声音分类">
      {categories.map(([key]) => {
        const label = labelOf(categoryLabels, key);
        const selected = key === selectedCategory;
        return (
          <button
            key={key}
            type="button"
            class={selected ? 'categoryButton categoryButtonActive' : 'categoryButton'}
            aria-pressed={selected ? 'true' : 'false'}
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

/** A category without a label is shown by its key. */
export function labelOf(labels: Readonly<Record<string, string>>, key: string): string {
  return Object.hasOwn(labels, key) ? labels[key] : key;
}

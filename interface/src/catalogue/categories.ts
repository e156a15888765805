import type { SoundDefinition } from './types';

/** The order in which the sidebar lists the categories. */
export const CATEGORY_ORDER: readonly string[] = Object.freeze([
  'Nature',
  'Rain',
  'Animals',
  'Urban',
  'Places',
  'Transport',
  'Things',
  'Noise',
  'Tone',
  'Mine',
]);

/** What the user sees for each category key; a key without a label is shown as itself. */
export const CATEGORY_LABELS: Readonly<Record<string, string>> = Object.freeze({
  Nature: '自然',
  Rain: '雨声',
  Animals: '动物',
  Urban: '城市',
  Places: '场所',
  Transport: '交通',
  Things: '物件',
  Noise: '噪声',
  Tone: '音调',
  Mine: '我的声音',
});

export type CategoryGroup = [category: string, sounds: SoundDefinition[]];

/**
 * Groups definitions by their `category` field (never by the id's prefix), keeping list
 * order inside each group. Known categories come in `CATEGORY_ORDER`; unknown ones follow,
 * in the order they were first met.
 */
export function groupByCategory(sounds: readonly SoundDefinition[]): CategoryGroup[] {
  const groups = new Map<string, SoundDefinition[]>();
  for (const sound of sounds) {
    let members = groups.get(sound.category);
    if (!members) {
      members = [];
      groups.set(sound.category, members);
    }
    members.push(sound);
  }
  const rank = (key: string) => {
    const position = CATEGORY_ORDER.indexOf(key);
    return position < 0 ? CATEGORY_ORDER.length : position;
  };
  // Array.prototype.sort is stable, so unknown keys keep their first-met order.
  return [...groups.entries()].sort((a, b) => rank(a[0]) - rank(b[0]));
}

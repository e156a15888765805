import type { JSX } from 'preact';
import { StrokeIcon } from './StrokeIcon';

type Shape = { path: string } | { circle: [cx: number, cy: number, r: number] };

const p = (path: string): Shape => ({ path });

// Line drawings on a 24 × 24 grid, one per category key, drawn in order.
const CATEGORY_SHAPES: Readonly<Record<string, readonly Shape[]>> = {
  Nature: [p('M12 2l-6 9h12l-6-9z'), p('M8 11l-5 8h18l-5-8'), p('M12 19v3')],
  Rain: [p('M4 12a8 8 0 0116 0'), p('M6 12v1a6 6 0 006 6 6 6 0 006-6v-1'), p('M9 20l-1 2'), p('M15 20l1 2')],
  Animals: [
    p('M8 11c-1.1 0-2 .9-2 2 0 1.6 1.2 2.8 2.8 2.8h.4'),
    p('M16 11c1.1 0 2 .9 2 2 0 1.6-1.2 2.8-2.8 2.8h-.4'),
    p('M12 12c-2.2 0-4 1.8-4 4 0 1.7 1.3 3 3 3h2c1.7 0 3-1.3 3-3 0-2.2-1.8-4-4-4z'),
  ],
  Urban: [p('M4 20V8l8-4 8 4v12'), p('M9 20v-6h6v6')],
  Places: [p('M12 21s7-4.5 7-11a7 7 0 10-14 0c0 6.5 7 11 7 11z'), p('M12 10a2 2 0 100-4 2 2 0 000 4z')],
  Transport: [p('M5 16l1-9h12l1 9'), p('M7 16a2 2 0 104 0'), p('M13 16a2 2 0 104 0'), p('M5 16h14')],
  Things: [p('M4 8h16v8H4z'), p('M6 10h2M10 10h2M14 10h2'), p('M6 14h12')],
  Noise: [p('M4 12h3l2-4 3 8 2-4h4'), p('M4 20h16')],
  Tone: [p('M9 18V5l12-2v13'), { circle: [6, 18, 3] }, { circle: [18, 16, 3] }],
  Mine: [p('M12 3a3 3 0 00-3 3v6a3 3 0 006 0V6a3 3 0 00-3-3z'), p('M5 11a7 7 0 0014 0'), p('M12 18v3'), p('M8 21h8')],
};

// A category the drawings do not know (an extended catalogue) gets a plain line.
const FALLBACK_SHAPES: readonly Shape[] = [p('M4 12h16')];

/** The line icon of a category, 18 × 18 unless the style sheet resizes it. */
export function categoryIcon(categoryKey: string): JSX.Element {
  const shapes = Object.hasOwn(CATEGORY_SHAPES, categoryKey) ? CATEGORY_SHAPES[categoryKey] : FALLBACK_SHAPES;
  return (
    <StrokeIcon class="categoryIcon" size={18}>
      {shapes.map((shape, index) =>
        'path' in shape ? (
          <path key={index} d={shape.path} />
        ) : (
          <circle key={index} cx={shape.circle[0]} cy={shape.circle[1]} r={shape.circle[2]} />
        ),
      )}
    </StrokeIcon>
  );
}

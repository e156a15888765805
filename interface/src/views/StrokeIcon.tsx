import type { ComponentChildren } from 'preact';

export interface StrokeIconProps {
  /** The class the style sheets size and colour it by. */
  class: string;
  /** Its width and height in pixels unless a style sheet resizes it. */
  size: number;
  /** The shapes, drawn on a 24 × 24 grid. */
  children: ComponentChildren;
}

/** A line drawing in the text's colour with round ends, hidden from screen readers. */
export function StrokeIcon({ class: className, size, children }: StrokeIconProps) {
  return (
    <svg
      class={className}
      viewBox="0 0 24 24"
      width={size}
      height={size}
      fill="none"
      stroke="currentColor"
      stroke-width="2"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

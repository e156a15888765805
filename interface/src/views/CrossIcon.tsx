import { StrokeIcon } from './StrokeIcon';

/** The cross drawn on the remove and delete buttons. */
export function CrossIcon() {
  return (
    <StrokeIcon class="crossIcon" size={14}>
      <path d="M18 6L6 18M6 6l12 12" />
    </StrokeIcon>
  );
}

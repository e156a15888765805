// A varying track's row marks where its level is now inside its slider's track. The level
// moves over tens of seconds, so the marks are moved every three seconds, all in one go
// (one repaint for every row), and not at all while nobody can see them: the page hidden,
// or the window wholly covered by others. Every move costs the web engine a whole
// rendering update, however small the marks, so they move no more often than a level
// that changes over tens of seconds needs.

const INTERVAL_MS = 3000;

const marks = new Set<() => void>();
let timer: ReturnType<typeof setInterval> | null = null;
let held = false;

function step(): void {
  if (held || document.hidden) return;
  for (const mark of marks) mark();
}

/** Holds the marks still (nobody can see the window) or lets them follow again. */
export function holdLevelMarks(hold: boolean): void {
  held = hold;
  if (!hold) step();
}

/** Calls `mark` now and every three seconds while the caller needs it; returns the function that stops. */
export function followLevel(mark: () => void): () => void {
  marks.add(mark);
  if (!held) mark();
  timer ??= setInterval(step, INTERVAL_MS);
  return () => {
    marks.delete(mark);
    if (marks.size === 0 && timer !== null) {
      clearInterval(timer);
      timer = null;
    }
  };
}

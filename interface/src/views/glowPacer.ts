// The breathing glow repaints a blurred shadow whenever it changes; left to itself the
// engine redraws it at every display frame. While any card glows, its animation is held
// paused and moved on here a few times a second, each time to where it would be: every
// frame shown is a frame of the full animation, only fewer of them. While the window is
// covered the glows hold still (a glow lit meanwhile is still taken over and held) and
// go on from there once it is in sight again.

const FRAMES_PER_SECOND = 10;

interface Paced {
  start: number;
  last: number;
}

const paced = new WeakMap<Animation, Paced>();
let users = 0;
let timer: ReturnType<typeof setInterval> | null = null;
let held = false;

function step(): void {
  const now = performance.now();
  for (const animation of document.getAnimations()) {
    if ((animation as CSSAnimation).animationName !== 'breathing-glow') continue;
    let state = paced.get(animation);
    if (!state) {
      const elapsed = Number(animation.currentTime ?? 0);
      animation.pause();
      // Set outright: a pause takes effect only at the next frame, and until then the
      // time would run on past the one taken here.
      animation.currentTime = elapsed;
      state = { start: now - elapsed, last: elapsed };
      paced.set(animation, state);
    }
    // Someone else has set this animation (a test freezing it): leave it be. (Engines
    // may report times rounded to a millisecond or so.)
    if (Math.abs(Number(animation.currentTime) - state.last) > 2) continue;
    if (held) {
      state.start = now - state.last;
      continue;
    }
    state.last = now - state.start;
    animation.currentTime = state.last;
  }
}

/** Holds every glow still (nobody can see the window) or lets them go on. */
export function holdGlows(hold: boolean): void {
  held = hold;
}

/** Paces the glows while the caller needs it; returns the function that stops needing it. */
export function paceGlows(): () => void {
  users++;
  if (timer === null) {
    timer = setInterval(step, 1000 / FRAMES_PER_SECOND);
    queueMicrotask(step);
  }
  return () => {
    users--;
    if (users === 0 && timer !== null) {
      clearInterval(timer);
      timer = null;
    }
  };
}

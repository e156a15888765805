// The breathing glow repaints a blurred shadow whenever it changes; left to itself the
// engine redraws it at every display frame. While any card glows, its animation is held
// paused and moved on here a few times a second, each time to where it would be: every
// frame shown is a frame of the full animation, only fewer of them. While the window is
// covered the glows hold still (a glow lit meanwhile is still taken over and held) and
// go on from there once it is in sight again.
//
// Each glowing card is asked for its animation once, never the whole document: that
// would hand the page every transition running anywhere (a category switch starts
// several in the sidebar), and WebKitGTK keeps each one it has handed out until the page
// is reloaded: about 100 KB a switch while a mix plays.

const FRAMES_PER_SECOND = 10;

interface Paced {
  animation: Animation;
  start: number;
  last: number;
}

/** The glowing cards, each with its glow once taken over. */
const cards = new Map<Element, Paced | null>();
let timer: ReturnType<typeof setInterval> | null = null;
let held = false;

function takeOver(card: Element, now: number): Paced | null {
  const animation = card.getAnimations().find((a) => (a as CSSAnimation).animationName === 'breathing-glow');
  if (!animation) return null;
  const elapsed = Number(animation.currentTime ?? 0);
  animation.pause();
  // Set outright: a pause takes effect only at the next frame, and until then the time
  // would run on past the one taken here.
  animation.currentTime = elapsed;
  return { animation, start: now - elapsed, last: elapsed };
}

function step(): void {
  const now = performance.now();
  for (const [card, known] of cards) {
    // A glow cancelled since (the motion preference changed) is looked for again.
    const state = known && known.animation.playState !== 'idle' ? known : takeOver(card, now);
    cards.set(card, state);
    if (!state) continue;
    // Someone else has set this animation (a test freezing it): leave it be. (Engines
    // may report times rounded to a millisecond or so.)
    if (Math.abs(Number(state.animation.currentTime) - state.last) > 2) continue;
    if (held) {
      state.start = now - state.last;
      continue;
    }
    state.last = now - state.start;
    state.animation.currentTime = state.last;
  }
}

/** Holds every glow still (nobody can see the window) or lets them go on. */
export function holdGlows(hold: boolean): void {
  held = hold;
}

/** Paces the glow of `card` while it glows; returns the function to call when it stops. */
export function paceGlow(card: Element): () => void {
  cards.set(card, null);
  if (timer === null) timer = setInterval(step, 1000 / FRAMES_PER_SECOND);
  queueMicrotask(step);
  return () => {
    cards.delete(card);
    if (cards.size === 0 && timer !== null) {
      clearInterval(timer);
      timer = null;
    }
  };
}

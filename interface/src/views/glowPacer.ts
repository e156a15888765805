// The breathing glow repaints a blurred shadow whenever it changes; left to itself the
// engine redraws it at every display frame. While any card glows, its animation is held
// paused and moved on here a few times a second, each time to where it would be: every
// frame shown is a frame of the full animation, only fewer of them. While the window is
// covered the glows hold still (a glow lit meanwhile is still taken over and held) and
// go on from there once it is in sight again.
//
// WebKitGTK keeps every animation it has handed to the page's script for as long as the
// animation keeps its timeline and effect, even once it has ended, until the page
// reloads: the sidebar's transitions of each category switch kept about 100 KB. So each
// glowing card is asked for its animations once, never the whole document, and every
// animation handed over is cut loose once it has served: the glow when its card stops
// glowing, the card's own transitions (border, background) when they end.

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

/** Lets the engine free an animation the page has been handed and no longer needs. */
function release(animation: Animation): void {
  animation.timeline = null;
  animation.effect = null;
}

function takeOver(card: Element, now: number): Paced | null {
  let animation: Animation | undefined;
  for (const found of card.getAnimations()) {
    if ((found as CSSAnimation).animationName === 'breathing-glow') animation = found;
    else found.finished.then(() => release(found), () => release(found));
  }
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
    let state = known;
    // A glow cancelled since (the motion preference changed) is looked for again.
    if (state?.animation.playState === 'idle') {
      release(state.animation);
      state = null;
    }
    state ??= takeOver(card, now);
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
  // A card lit while others glow is taken over at the next step.
  if (timer === null) {
    timer = setInterval(step, 1000 / FRAMES_PER_SECOND);
    queueMicrotask(step);
  }
  return () => {
    const state = cards.get(card);
    if (state) release(state.animation);
    cards.delete(card);
    if (cards.size === 0 && timer !== null) {
      clearInterval(timer);
      timer = null;
    }
  };
}

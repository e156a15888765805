// The window's look as the screen shows it, with the engine settings the program runs
// with: what the window shows after the page's own updates (blurred backdrops, the
// dialog's overlay, glowing cards) is what a full repaint draws, and the breathing glow
// at rest and at its brightest looks as the card's shadows that define it, drawn whole at
// the sides of the grid, where no box cuts it off. A glow moved on
// from script starts no transitions of the card's own, and holds still while another
// window covers the whole window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { coverScreen, windowShot } from '../lib/app.mjs';
import { launchProgram } from '../lib/program.mjs';
import { WindowPage } from '../lib/window-page.mjs';

// Compares two base64 PNGs over a rectangle, inside the page (it has the decoders):
// the largest channel difference, how many pixels differ by more than `threshold`, and
// how many colours the first shows.
const COMPARE = `
  const [first, second, rect, threshold] = args;
  const pixels = async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return context.getImageData(rect.x, rect.y, rect.width, rect.height).data;
  };
  const [a, b] = [await pixels(first), await pixels(second)];
  let max = 0;
  let over = 0;
  const colours = new Set();
  for (let i = 0; i < a.length; i += 4) {
    colours.add((a[i] << 16) | (a[i + 1] << 8) | a[i + 2]);
    const difference = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
    max = Math.max(max, difference);
    if (difference > threshold) over++;
  }
  return { max, over, pixels: a.length / 4, colours: colours.size };`;

// Holds every breathing glow at `time` ms into its cycle, then lets a frame be drawn.
// It first waits for the page to pace every glow (it holds each one paused; a glow it has
// not seen yet it would take over from the time set here and move on) and for the cards'
// own transitions to end (a glow made to jump while its card still eases back from its
// hover lift leaves part of the old glow on screen until the glow next passes there;
// the page's own small steps leave nothing measurable).
const FREEZE_GLOW = `
  const [time] = args;
  const glows = () => document.getAnimations().filter((animation) => animation.animationName === 'breathing-glow');
  while (glows().some((glow) => glow.playState !== 'paused')) await new Promise((ok) => setTimeout(ok, 50));
  const transitions = document.getAnimations().filter((animation) => animation instanceof CSSTransition);
  await Promise.all(transitions.map((transition) => transition.finished.catch(() => {})));
  for (const glow of glows()) {
    glow.pause();
    glow.currentTime = time;
  }
  await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
  await new Promise((ok) => setTimeout(ok, 300));`;

const settle = () => new Promise((ok) => setTimeout(ok, 600));

// Along three lines from 3 to 21 px outside the lit cards at the grid's sides (left of the
// leftmost, right of and above the rightmost), the green channel of a base64 PNG of the
// window, and the step with which the shadow meets the background (the line's floor): a
// shadow fades into it by a level or two, one cut off by a box drops into it.
const SHADOW_EDGES = `
  const [shot] = args;
  const image = new Image();
  image.src = 'data:image/png;base64,' + shot;
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  const green = (x, y) => context.getImageData(Math.round(x), Math.round(y), 1, 1).data[1];
  const cards = [...document.querySelectorAll('.soundCardActive')].map((card) => card.getBoundingClientRect());
  const left = cards.reduce((a, b) => (b.left < a.left ? b : a));
  const right = cards.reduce((a, b) => (b.right > a.right ? b : a));
  const line = (at) => Array.from({ length: 19 }, (_, i) => at(i));
  const lines = {
    left: line((i) => green(left.left - 3 - i, left.top + left.height / 2)),
    right: line((i) => green(right.right + 2 + i, right.top + right.height / 2)),
    above: line((i) => green(right.left + right.width / 2, right.top - 3 - i)),
  };
  return Object.entries(lines).map(([side, values]) => {
    const floor = values.indexOf(Math.min(...values));
    return { side, values: values.join(' '), last: floor === 0 ? 0 : values[floor - 1] - values[floor] };
  });`;

// The window as the screen shows it once it has stopped changing: on a busy machine the
// last frame may reach the screen well after the page has drawn it.
async function steadyShot() {
  let shot = windowShot();
  for (let tries = 0; tries < 20; tries++) {
    await new Promise((ok) => setTimeout(ok, 200));
    const next = windowShot();
    if (next === shot) return shot;
    shot = next;
  }
  throw new Error('the window kept changing');
}

let program;
let page;

before(async () => {
  program = await launchProgram();
  page = new WindowPage(program.session);
});

after(async () => {
  await program?.stop();
});

// Makes the engine paint the whole page anew.
const REPAINT = `
  const frame = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
  document.documentElement.style.opacity = '0.99';
  await frame();
  document.documentElement.style.opacity = '';
  await frame();
  await new Promise((ok) => setTimeout(ok, 300));`;

async function compareWithFullRepaint(what) {
  const drawn = await steadyShot();
  await program.session.execute(REPAINT);
  const repainted = await steadyShot();
  const rect = { x: 0, y: 0, width: 800, height: 600 };
  const { max, over, pixels, colours } = await program.session.execute(COMPARE, drawn, repainted, rect, 8);
  assert.ok(colours > 200, `${what}: the window shows only ${colours} colours`);
  assert.ok(over <= pixels * 0.001, `${what}: ${over} of ${pixels} pixels differ from a full repaint (largest difference ${max})`);
}

test('the window shows what a full repaint draws: banner, glowing cards and the dialog', async () => {
  await page.waitFor((view) => view.cards.length > 0, { what: 'the sound grid' });
  await settle();
  await compareWithFullRepaint('at start, with the sound-library banner');

  await page.selectCategory('噪声');
  await page.clickSound('白噪声');
  await page.clickSound('粉噪声');
  await page.waitFor((view) => view.playButton === '暂停', { what: 'the mix to play' });
  await page.selectCategory('噪声'); // the pointer leaves the cards
  await program.session.execute(FREEZE_GLOW, 700);
  await compareWithFullRepaint('two cards glowing');

  await page.click('.mixerSectionAction', '保存');
  await page.element('.dialogInput');
  await settle();
  await compareWithFullRepaint('the save dialog over the window');
  await page.click('.dialogButton', '取消');
});

test('the glow at rest and at its brightest looks as the shadows that define it', async () => {
  await page.selectCategory('噪声');
  await page.waitFor((view) => view.playButton === '暂停', { what: 'the mix to play' });
  const card = await program.session.execute(`
    const rect = document.querySelector('.soundCardPlaying').getBoundingClientRect();
    return { x: Math.round(rect.x) - 30, y: Math.round(rect.y) - 30, width: Math.round(rect.width) + 60, height: Math.round(rect.height) + 60 };`);
  for (const [state, time, shadow] of [
    ['at rest', 0, '0 0 8px 2px var(--primary-color-glow), 0 0 0 2px var(--primary-color)'],
    ['at its brightest', 1000, '0 0 20px 6px var(--primary-color-glow), 0 0 0 2px var(--primary-color-light)'],
  ]) {
    await program.session.execute(FREEZE_GLOW, time);
    const glowing = await steadyShot();
    await program.session.execute(`
      const style = document.createElement('style');
      style.id = 'written-out-shadow';
      style.textContent = '.soundGrid .soundCardPlaying { animation: none !important; box-shadow: ' + args[0] + ' !important; }';
      document.head.append(style);
      await new Promise((ok) => setTimeout(ok, 300));`, shadow);
    const written = await steadyShot();
    await program.session.execute(`document.getElementById('written-out-shadow').remove();`);
    const { max, over, pixels } = await program.session.execute(COMPARE, glowing, written, card, 3);
    assert.ok(over <= pixels * 0.01, `${state}: ${over} of ${pixels} pixels differ by more than 3 (largest ${max})`);
  }
});

test('the shadow of a card in the mix at the grid’s sides fades out whole, paused and glowing', async () => {
  await page.selectCategory('噪声');
  await page.waitFor((view) => view.cards.filter((card) => card.active).length >= 2, { what: 'two lit cards' });
  // The look, and the glow's time in its cycle (none: paused).
  for (const [state, time] of [['in the mix, paused', null], ['glowing at rest', 0], ['glowing at its brightest', 1000]]) {
    const label = time === null ? '播放' : '暂停'; // the play button's label once paused, or playing
    const shown = (await page.read()).playButton;
    if (shown !== label) await page.click('.playButton', shown);
    await page.waitFor((view) => view.playButton === label, { what: `the mix ${state}` });
    await page.selectCategory('噪声'); // the pointer leaves the cards
    if (time === null) await settle();
    else await program.session.execute(FREEZE_GLOW, time);
    for (const { side, values, last } of await program.session.execute(SHADOW_EDGES, await steadyShot())) {
      assert.ok(last <= 2, `${state}, ${side}: the shadow drops by ${last} into the background in ${values}`);
    }
  }
});

test('a paced glow starts no shadow transitions of the card', async () => {
  // A card lit in view: its shadow moves into the lit look as the page starts pacing its glow.
  await page.selectCategory('噪声');
  await page.clickSound('棕噪声');
  await page.waitFor((view) => view.tracks.some((track) => track.name === '棕噪声'), { what: 'the third track' });
  await page.selectCategory('噪声'); // the pointer leaves the cards
  await settle(); // the cards' own transitions into their lit look end
  const transitions = await program.session.execute(`
    const seen = new Set();
    for (let sample = 0; sample < 12; sample++) {
      await new Promise((ok) => setTimeout(ok, 90));
      for (const animation of document.getAnimations()) {
        if (animation instanceof CSSTransition && animation.transitionProperty.endsWith('box-shadow')) seen.add(animation.transitionProperty);
      }
    }
    return [...seen];`);
  assert.deepEqual(transitions, []);
});

test('while another window covers it wholly the glow holds still, and goes on once uncovered', async () => {
  // A fresh start of the glows: the tests above froze them.
  await page.click('.playButton', '暂停');
  await page.waitFor((view) => view.playButton === '播放', { what: 'the mix to pause' });
  await page.click('.playButton', '播放');
  await page.waitFor((view) => view.playButton === '暂停', { what: 'the mix to play' });
  // Once the page paces every glow (holds each one paused): their times.
  const GLOW_TIMES = `
    const glows = document.getAnimations().filter((animation) => animation.animationName === 'breathing-glow');
    return glows.length && glows.every((glow) => glow.playState === 'paused') ? glows.map((glow) => glow.currentTime) : null;`;
  const glowMoves = async () => {
    const before = await program.session.waitFor(GLOW_TIMES);
    await new Promise((ok) => setTimeout(ok, 600));
    const after = await program.session.execute(GLOW_TIMES);
    return after.some((time, index) => Math.abs(time - before[index]) > 2);
  };
  const until = async (moving, what) => {
    const end = Date.now() + 10_000;
    while ((await glowMoves()) !== moving) if (Date.now() > end) assert.fail(what);
  };
  await until(true, 'the glow never moved in sight');

  const uncover = await coverScreen();
  try {
    await until(false, 'the glow kept moving under the covering window');
    assert.equal(await glowMoves(), false, 'the glow holds still while covered');
  } finally {
    await uncover();
  }
  await until(true, 'the glow stayed still once uncovered');
});

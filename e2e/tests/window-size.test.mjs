// The window's size: it opens at 800 × 600 showing all ten categories whole, never
// gets smaller than what keeps every control within reach, lets an ordinary mouse wheel
// move the narrow layout's category strip, and comes back after a restart with the size
// and place it was left at, kept in the data folder.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, moveWindow, resizeWindow, windowPlace } from '../lib/app.mjs';
import { launchProgram } from '../lib/program.mjs';
import { seedState, sleep, stateOf } from '../lib/journey.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
let program;

before(async () => {
  // A mix and a preset, so that their rows' controls are there to reach too.
  const home = makeHome();
  seedState(home, stateOf({
    mix: [
      { trackId: 't1', soundId: 'noise_pink', volume: 0.3 },
      { trackId: 't2', soundId: 'tone_432', volume: 0.2 },
    ],
    presets: [{ id: 'p1', name: '晚间', tracks: [{ soundId: 'noise_pink', volume: 0.3 }], createdAt: 1, updatedAt: 1 }],
  }));
  program = await launchProgram({ home });
});

after(async () => {
  await program?.stop();
});

/** Resizes the window and waits until the page has taken the new size. */
async function resizeTo(width, height) {
  resizeWindow(width, height);
  await program.session.waitFor('const [w, h] = args; return innerWidth === w && innerHeight === h;', {}, width, height);
}

// Each category tab whose box is not wholly inside both the list's visible box and the
// window, and whether the list would need scrolling.
const HIDDEN_CATEGORIES = `
  const list = document.querySelector('.categorySidebar');
  const box = list.getBoundingClientRect();
  const hidden = [...list.querySelectorAll('.categoryButton')].filter((tab) => {
    const r = tab.getBoundingClientRect();
    return r.top < box.top || r.bottom > box.bottom || r.left < box.left || r.right > box.right || r.bottom > innerHeight || r.right > innerWidth;
  });
  return { hidden: hidden.map((tab) => tab.textContent.trim()), scrolls: list.scrollHeight > list.clientHeight + 1 };`;

// Every control the user can act on, brought into view the way the keyboard's focus or
// a scroll would: those that still cannot be seen and hit at their centre.
const UNREACHABLE_CONTROLS = `
  const controls = [...document.querySelectorAll('button, input, [tabindex]:not([tabindex="-1"]), [role="tab"]')]
    .filter((control) => control.getClientRects().length > 0);
  const unreachable = [];
  for (const control of controls) {
    control.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const r = control.getBoundingClientRect();
    const x = Math.min(Math.max(r.left + r.width / 2, 0), innerWidth - 1);
    const y = Math.min(Math.max(r.top + r.height / 2, 0), innerHeight - 1);
    const hit = document.elementFromPoint(x, y);
    const inView = r.right > 0 && r.bottom > 0 && r.left < innerWidth && r.top < innerHeight;
    if (!inView || !(hit === control || control.contains(hit))) unreachable.push(control.getAttribute('aria-label') || control.textContent.trim() || control.className);
  }
  return { count: controls.length, unreachable };`;

test('at the 800 × 600 it opens with, all ten categories show whole below the banner, with no hidden scroll', async () => {
  const place = windowPlace();
  assert.deepEqual([place.width, place.height], [800, 600]);
  const view = await program.session.execute('return !!document.querySelector(".assetsBanner");');
  assert.ok(view, 'the banner takes its room above the columns');
  assert.deepEqual(await program.session.execute(HIDDEN_CATEGORIES), { hidden: [], scrolls: false });
});

test('the window asks for a smallest size, and at it every control is within reach', async (t) => {
  const { minWidth, minHeight } = windowPlace();
  t.diagnostic(`smallest size ${minWidth} × ${minHeight}`);
  assert.ok(minWidth > 0 && minHeight > 0, 'a minimum size is asked for');
  await resizeTo(minWidth, minHeight);
  const { count, unreachable } = await program.session.execute(UNREACHABLE_CONTROLS);
  assert.ok(count >= 30, `the controls were found (${count})`);
  assert.deepEqual(unreachable, []);
});

test('in the narrow layout an ordinary mouse wheel moves the category strip', async () => {
  await resizeTo(560, 520);
  const strip = await program.session.execute(`
    const strip = document.querySelector('.categorySidebar');
    strip.scrollLeft = 0;
    return strip.scrollWidth > strip.clientWidth ? strip : null;`);
  assert.ok(strip, 'the strip is wider than the window');
  // A wheel turned down by three notches over the strip, as WebDriver's wheel input sends it.
  await program.session.command('POST', '/actions', {
    actions: [{ type: 'wheel', id: 'wheel', actions: [{ type: 'scroll', x: 0, y: 0, deltaX: 0, deltaY: 150, origin: { [ELEMENT]: strip[ELEMENT] } }] }],
  });
  await program.session.waitFor('return document.querySelector(".categorySidebar").scrollLeft > 0;');
});

test('size and place come back after a restart, kept in the data folder', async () => {
  await resizeTo(1000, 700);
  moveWindow(40, 50);
  await sleep(200);
  assert.deepEqual(windowPlace(), { ...windowPlace(), x: 40, y: 50, width: 1000, height: 700 });
  // Kept once the changes have settled.
  const kept = join(program.dataDir, 'window.json');
  const end = Date.now() + 5000;
  while (!(existsSync(kept) && readFileSync(kept, 'utf8').includes('"x": 40')) && Date.now() < end) await sleep(100);
  assert.deepEqual(JSON.parse(readFileSync(kept, 'utf8')), { main: { width: 1000, height: 700, x: 40, y: 50, maximised: false } });

  const home = program.home;
  await program.stop();
  program = await launchProgram({ home });
  const place = windowPlace();
  assert.deepEqual([place.x, place.y, place.width, place.height], [40, 50, 1000, 700]);
});

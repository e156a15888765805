// Journey: the window as a screen reader meets it. The program is started with its
// accessibility bridge on, and a real AT-SPI client reads its tree: the window's name,
// the category tabs, the cards with their pressed state, the sliders (the master volume's
// and the tracks') with their values and the live region. A card pressed through AT-SPI's
// action interface is heard on the sink.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_TITLE } from '../lib/app.mjs';
import {
  WITH_ACCESSIBILITY,
  findAll,
  pressAccessible,
  startAccessibilityBus,
  waitForTree,
} from '../lib/accessibility.mjs';
import { beginJourney, endJourney, stateOf } from '../lib/journey.mjs';

const CATEGORIES = ['自然', '雨声', '动物', '城市', '场所', '交通', '物件', '噪声', '音调', '我的声音'];

let stopBus;
let journey;

before(async () => {
  stopBus = await startAccessibilityBus();
  journey = await beginJourney({
    tray: false,
    env: WITH_ACCESSIBILITY,
    // A sound of an earlier session, turned all the way down: a slider to read, nothing to hear.
    state: stateOf({ mix: [{ trackId: 'earlier-pink', soundId: 'noise_pink', volume: 0 }] }),
  });
});

after(async () => {
  if (journey) await endJourney(journey);
  await stopBus?.();
});

const one = (tree, role, name) => {
  const found = findAll(tree, role, name);
  assert.equal(found.length, 1, `one ${role} "${name}" (found ${found.length})`);
  return found[0];
};
const selectedTabs = (tree) => findAll(tree, 'page tab').filter((tab) => tab.states.includes('selected')).map((tab) => tab.name);

test('the tree names the window, the category tabs with the selected one, the cards and the sliders', async () => {
  // The master volume's slider and the restored track's.
  const tree = await waitForTree((t) => findAll(t, 'slider').length === 2, { what: 'the restored mix' });
  assert.equal(tree.name, 'org.sonvale.Sonvale');
  one(tree, 'frame', WINDOW_TITLE);
  assert.equal(one(tree, 'heading', WINDOW_TITLE).attributes.level, '1');

  const tabList = one(tree, 'page tab list', '声音分类');
  assert.deepEqual(tabList.children.map((tab) => [tab.role, tab.name]), CATEGORIES.map((name) => ['page tab', name]));
  assert.deepEqual(selectedTabs(tree), ['自然']);

  // The master volume's mute switch is the one toggle button that is no card.
  const cards = findAll(tree, 'toggle button').filter((node) => node.name !== '静音');
  assert.equal(cards.length, 12);
  assert.deepEqual(cards.map((card) => card.name).slice(0, 3), ['溪流', '海浪', '篝火']);
  assert.ok(cards.every((card) => !card.states.includes('pressed')), 'no nature sound is in the mix');
  assert.ok(cards.every((card) => card.actions?.includes('press')), 'every card can be pressed');

  const slider = one(tree, 'slider', '粉噪声 音量');
  assert.deepEqual([slider.value.current, slider.value.min, slider.value.max, slider.attributes.valuetext], [0, 0, 1, '0%']);
  const master = one(tree, 'slider', '总音量');
  assert.deepEqual([master.value.current.toFixed(2), master.attributes.valuetext], ['0.60', '60%']);
  assert.ok(!one(tree, 'toggle button', '静音').states.includes('pressed'), 'the master volume is not muted');

  const live = findAll(tree, 'status bar').filter((node) => node.attributes.live === 'polite');
  assert.equal(live.length, 1, 'one polite live region');
  assert.equal(live[0].text ?? '', '', 'nothing announced at start');
});

test('a card pressed through AT-SPI plays its sound; the tree then shows it pressed and the live region says so', async (t) => {
  const { page, ears } = journey;
  await page.selectCategory('噪声');
  await waitForTree((tree) => selectedTabs(tree)[0] === '噪声', { what: 'the noise tab selected' });

  const pressed = Date.now();
  await pressAccessible('toggle button', '白噪声');
  const heard = await ears.firstWindow((rms) => rms > 0.01, { from: pressed, timeout: 5000, what: 'white noise' });
  t.diagnostic(`noise ${heard - pressed} ms after the press`);

  const tree = await waitForTree((tr) => one(tr, 'toggle button', '白噪声').states.includes('pressed'), { what: 'the card pressed' });
  assert.ok(one(tree, 'toggle button', '粉噪声').states.includes('pressed'));
  assert.ok(!one(tree, 'toggle button', '棕噪声').states.includes('pressed'));
  assert.deepEqual(findAll(tree, 'slider').map((slider) => [slider.name, slider.attributes.valuetext]), [
    ['总音量', '60%'],
    ['白噪声 音量', '35%'],
    ['粉噪声 音量', '0%'],
  ]);
  const announced = await waitForTree((tr) => findAll(tr, 'status bar')[0].text === '白噪声 已添加，正在播放', {
    what: 'the announcement',
  });
  assert.ok(announced);
  assert.deepEqual((await page.read()).tracks.map((track) => track.name), ['白噪声', '粉噪声']);
});

test('pressing the pressed card again takes the sound out: the sink falls silent', async () => {
  const { ears } = journey;
  const pressed = Date.now();
  await pressAccessible('toggle button', '白噪声');
  await ears.firstSilence({ from: pressed, timeout: 3000 });
  const tree = await waitForTree((tr) => !one(tr, 'toggle button', '白噪声').states.includes('pressed'), { what: 'the card released' });
  assert.deepEqual(findAll(tree, 'slider').map((slider) => slider.name), ['总音量', '粉噪声 音量']);
  await waitForTree((tr) => findAll(tr, 'status bar')[0].text === '白噪声 已移除', { what: 'the announcement' });
});

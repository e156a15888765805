// The host speaks the system's language: English where the locale names any language but
// Chinese, Chinese where it names Chinese or none (C). The tray's menu and tooltip as the
// desktop reads them over D-Bus, the media player's title as playerctl reads it, the
// window's title, the help, and the languages the page finds on its bridge; then the
// page's own word (ui://language) switches the running program's texts and title at once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { APP_BINARY, closeWindow, findWindow, homeEnv, makeHome } from '../lib/app.mjs';
import { beginJourney, endJourney, restartProgram } from '../lib/journey.mjs';
import { playerProperty } from '../lib/media-player.mjs';
import { eventually } from '../tools/tray-desktop.mjs';

const CHINESE = {
  labels: ['播放', '静音', '隐藏窗口', '预设', '请先创建预设', '退出'],
  tooltip: '已暂停',
  title: 'Sonvale 环境音',
  help: '用法：sonvale [选项]',
  mixer: '混音台',
};
const ENGLISH = {
  labels: ['Play', 'Mute', 'Hide Window', 'Presets', 'Save a preset first', 'Quit'],
  tooltip: 'Paused',
  title: 'Sonvale Ambient Sounds',
  help: 'Usage: sonvale [OPTION]',
  mixer: 'Mixer',
};

const EMIT = `
  const [[event, payload]] = args;
  window.__SONVALE_HOST__.post(JSON.stringify({ kind: 'emit', event, payload }));
  return true;`;

// As a desktop shell reads it over D-Bus (playerctl passes over a stopped player); none
// until the player is on the bus.
function mediaTitle() {
  try {
    return playerProperty('Metadata').match(/'xesam:title': <'([^']*)'>/)?.[1] ?? null;
  } catch {
    return null;
  }
}

async function expectTexts({ tray, program }, texts, what) {
  let labels;
  try {
    await eventually(async () => JSON.stringify((labels = await tray.labels())) === JSON.stringify(texts.labels), { what });
  } catch (error) {
    throw new Error(`${error.message}: the tray reads ${JSON.stringify(labels)}`);
  }
  await eventually(async () => (await tray.desktop.properties()).ToolTip.text === texts.tooltip, { what: `${what}: the tooltip` });
  await eventually(async () => mediaTitle() === texts.title, { what: `${what}: the media title` });
  await eventually(async () => findWindow(texts.title)?.mapped === true, { what: `${what}: a window titled ${texts.title}` });
  assert.ok(program.running);
}

for (const [locale, texts, languages] of [
  ['en_US.UTF-8', ENGLISH, ['en_US.UTF-8']],
  ['zh_CN.UTF-8', CHINESE, ['zh_CN.UTF-8']],
  ['C', CHINESE, ['C']],
]) {
  test(`LANG=${locale}: the tray, the media title, the window and the help speak ${texts === ENGLISH ? 'English' : 'Chinese'}`, async () => {
    const help = spawnSync(APP_BINARY, ['--help'], { env: { ...process.env, ...homeEnv(makeHome()), LANG: locale } });
    assert.equal(help.stdout.toString().split('\n')[0], texts.help);

    const journey = await beginJourney({ ears: false, env: { LANG: locale } });
    try {
      await expectTexts(journey, texts, `the tray in ${locale}`);
      // The window itself: its mixer's title, and no Han character anywhere in English.
      await journey.page.waitFor((view) => view.categories.length === 10, { what: 'the categories' });
      const shown = await journey.program.session.execute("return [document.querySelector('.mixerTitle').textContent, document.body.innerText];");
      assert.equal(shown[0], texts.mixer);
      if (texts === ENGLISH) assert.doesNotMatch(shown[1], /\p{Script=Han}/u);
      assert.deepEqual(await journey.program.session.execute('return window.__SONVALE_HOST__.languages;'), languages);
    } finally {
      await endJourney(journey);
    }
  });
}

test('the page\'s language switches the running program\'s texts and window title at once, and back', async () => {
  const journey = await beginJourney({ ears: false, env: { LANG: 'en_US.UTF-8', LANGUAGE: 'fr:de' } });
  try {
    assert.deepEqual(await journey.program.session.execute('return window.__SONVALE_HOST__.languages;'), ['fr', 'de', 'en_US.UTF-8']);
    await expectTexts(journey, ENGLISH, 'English from the system');
    const ids = (await journey.tray.entries()).map((entry) => entry.id);
    await journey.program.session.execute(EMIT, ['ui://language', 'zh']);
    await expectTexts(journey, CHINESE, 'Chinese from the page');
    assert.deepEqual((await journey.tray.entries()).map((entry) => entry.id), ids, 'the same items, relabelled');
    await journey.program.session.execute(EMIT, ['ui://language', 'en']);
    await expectTexts(journey, ENGLISH, 'English again');
  } finally {
    await endJourney(journey);
  }
});

test('the window menu\'s language switches the window, the tray and the media title at once, and is kept after a restart', async () => {
  const journey = await beginJourney({ ears: false, env: { LANG: 'en_US.UTF-8' } });
  try {
    await expectTexts(journey, ENGLISH, 'English from the system');
    await journey.page.click('.windowMenuButton');
    await journey.page.click('.windowMenuItem', '中文');
    await expectTexts(journey, CHINESE, 'Chinese from the window menu');
    await journey.page.waitFor((view) => view.categories[0]?.label === '自然', { what: 'the window in Chinese' });
    await restartProgram(journey);
    await expectTexts(journey, CHINESE, 'Chinese after a restart');
    await journey.page.waitFor((view) => view.categories[0]?.label === '自然', { what: 'the window in Chinese after a restart' });
  } finally {
    await endJourney(journey);
  }
});

// Before any page: a second start on a data folder in use (no session bus to hand over
// on) says so in the system's language, in its dialog and on its error stream.
test('LANG=en_US.UTF-8: a second start on the same data folder says so in English', async () => {
  const env = { LANG: 'en_US.UTF-8', DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/sonvale-bus' };
  const journey = await beginJourney({ tray: false, ears: false, env });
  const second = spawn(APP_BINARY, [], { env: { ...process.env, ...homeEnv(journey.home), ...env }, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  second.stderr.on('data', (data) => (stderr += data));
  const ended = new Promise((ok) => second.once('exit', (code) => ok(code)));
  try {
    await eventually(async () => findWindow('Sonvale is already running')?.mapped === true, { what: 'the dialog' });
    closeWindow('Sonvale is already running');
    assert.equal(await ended, 1);
    assert.ok(stderr.includes('sonvale: Sonvale is already running: another program uses the data folder'), stderr);
  } finally {
    second.kill('SIGKILL');
    await endJourney(journey);
  }
});

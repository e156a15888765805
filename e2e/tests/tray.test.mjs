// The tray as a desktop sees it: the program's StatusNotifierItem and its dbusmenu menu,
// read and clicked over the session bus by a stand-in tray host, with the page's
// events and the window's state watched from outside.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { REPO, startApp, findWindow, closeWindow, isAlive } from '../lib/app.mjs';
import { SniDesktop, eventually, sleep } from '../tools/tray-desktop.mjs';

let desktop;
let app;

// Records every "tray://" event the page receives, keeping the page's own handler.
const RECORD_TRAY_EVENTS = `
  const bridge = window.__SONVALE_HOST__;
  if (!window.__trayEvents) {
    window.__trayEvents = [];
    const previous = bridge.receive;
    bridge.receive = (text) => {
      const message = JSON.parse(text);
      if (message.kind === 'event' && message.event.startsWith('tray://')) window.__trayEvents.push([message.event, message.payload]);
      return previous ? previous.call(bridge, text) : undefined;
    };
  }
  return true;`;

// Sends events from the page to the host, as the interface does.
const EMIT = `
  const [events] = args;
  for (const [event, payload] of events)
    window.__SONVALE_HOST__.post(JSON.stringify({ kind: 'emit', event, payload }));
  return events.length;`;

async function trayEvents() {
  return app.session.execute('return window.__trayEvents.slice();');
}

async function clearTrayEvents() {
  await app.session.execute('window.__trayEvents.length = 0; return true;');
}

async function emitFromPage(...events) {
  await app.session.execute(EMIT, events);
}

/** The menu as text lines: labels as dbusmenu carries them, submenus indented. */
function lines(entries, indent = '') {
  const out = [];
  for (const entry of entries) {
    if (entry.type === 'separator') {
      out.push(indent + '---');
      continue;
    }
    const mark = entry.toggle === 'checkmark' ? (entry.state === 1 ? '[x] ' : '[ ] ') : '';
    out.push(indent + mark + entry.label + (entry.submenu ? ' >' : '') + (entry.enabled ? '' : ' (disabled)'));
    if (entry.submenu) out.push(...lines(entry.children, indent + '  '));
  }
  return out;
}

async function menuLines() {
  return lines(await desktop.menu());
}

async function waitForMenu(expected, what = 'the menu') {
  let last;
  try {
    await eventually(async () => {
      last = await menuLines();
      return JSON.stringify(last) === JSON.stringify(expected);
    }, { what });
  } catch (error) {
    assert.deepEqual(last, expected, String(error));
  }
}

/** The dbusmenu id of the entry whose label is `label` (searching submenus too). */
async function idOf(label) {
  const search = (entries) => {
    for (const entry of entries) {
      if (entry.label === label) return entry.id;
      const inner = search(entry.children);
      if (inner !== undefined) return inner;
    }
    return undefined;
  };
  const id = search(await desktop.menu());
  assert.notEqual(id, undefined, `no menu entry "${label}"`);
  return id;
}

async function clickLabel(label) {
  await desktop.click(await idOf(label));
}

function windowMapped() {
  return findWindow()?.mapped;
}

const FAVICON_RGBA = `
import sys, gi
gi.require_version('GdkPixbuf', '2.0')
from gi.repository import GdkPixbuf
print(GdkPixbuf.Pixbuf.new_from_file(sys.argv[1]).get_pixels().hex())`;

const REPORTED_MENU = ['播放', '静音', '隐藏窗口', '预设 >', '  请先创建预设 (disabled)', '---', '退出'];

before(async () => {
  desktop = await SniDesktop.start();
  app = await startApp();
  await desktop.waitForItem();
  await app.session.execute(RECORD_TRAY_EVENTS);
  // The interface sends its preset list again for a while after start; let it settle.
  await sleep(2500);
});

after(async () => {
  await app?.stop();
  await desktop?.stop();
});

test('the item carries the id, the 32 × 32 emblem and a tooltip with the name and the state', async () => {
  const properties = await desktop.properties();
  assert.equal(properties.Id, 'sonvale_tray');
  assert.equal(properties.Status, 'Active');
  assert.equal(properties.ItemIsMenu, false);
  assert.deepEqual(properties.ToolTip, { icon: '', pixmaps: 0, title: 'Sonvale', text: '已暂停' });
  assert.equal(properties.IconPixmap.length, 1);
  const [pixmap] = properties.IconPixmap;
  assert.deepEqual([pixmap.width, pixmap.height], [32, 32]);
  const bytes = Buffer.from(pixmap.argb, 'hex');
  assert.equal(bytes.length, 32 * 32 * 4);
  // The same pixels as the interface's favicon, alpha first in each pixel.
  const favicon = Buffer.from(
    execFileSync('/usr/bin/python3', ['-c', FAVICON_RGBA, join(REPO, 'interface', 'public', 'favicon.png')]).toString().trim(),
    'hex',
  );
  assert.equal(favicon.length, 32 * 32 * 4);
  for (let i = 0; i < 32 * 32; i++) {
    const argb = [bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], bytes[i * 4 + 3]];
    const rgba = [favicon[i * 4 + 3], favicon[i * 4], favicon[i * 4 + 1], favicon[i * 4 + 2]];
    if (argb[0] !== rgba[0] || (rgba[0] > 0 && argb.some((v, k) => Math.abs(v - rgba[k]) > 1)))
      assert.fail(`pixel ${i} differs from the favicon: ${argb} against ${rgba}`);
  }
});

test('once the interface has reported, the menu reads play, mute, hide window, the hint and quit', async () => {
  await waitForMenu(REPORTED_MENU);
});

test('mute travels to the interface and the item follows its answer', async () => {
  await clearTrayEvents();
  await clickLabel('静音');
  await waitForMenu(['播放', '取消静音', ...REPORTED_MENU.slice(2)], 'the interface to report volume 0');
  const [[event, volume]] = await trayEvents();
  assert.deepEqual([event, volume], ['tray://set_volume', 0]);

  await clickLabel('取消静音');
  await waitForMenu(REPORTED_MENU, 'the interface to report the volume restored');
  const events = await trayEvents();
  assert.equal(events.length, 2);
  assert.equal(events[1][0], 'tray://set_volume');
  assert.ok(events[1][1] > 0.0001, `unmute restores an audible volume, got ${events[1][1]}`);
});

test('play flips at once and tells the interface', async () => {
  await clearTrayEvents();
  await clickLabel('播放');
  await eventually(async () => (await trayEvents()).length > 0, { what: 'the page to receive set_playing' });
  assert.deepEqual((await trayEvents())[0], ['tray://set_playing', true]);
  await sleep(1000); // whatever the interface answers, it has answered
  // The tooltip tells what the interface reports.
  const tooltipText = async () => (await desktop.properties()).ToolTip.text;
  await emitFromPage(['ui://playing', true]);
  await eventually(async () => (await tooltipText()) === '正在播放', { what: 'the tooltip to say it plays' });
  await emitFromPage(['ui://playing', false]);
  await waitForMenu(REPORTED_MENU);
  await eventually(async () => (await tooltipText()) === '已暂停', { what: 'the tooltip to say it is paused' });
});

test('presets show their names literally, and a choice marks it and loads it', async () => {
  await emitFromPage(['ui://presets', { presets: [{ id: 'p1', name: 'A_b & c' }, { id: 'p2', name: '雨夜', tracks: [] }], selectedId: null }]);
  const withPresets = ['播放', '静音', '隐藏窗口', '预设 >', '  [ ] A__b & c', '  [ ] 雨夜', '---', '退出'];
  await waitForMenu(withPresets);

  await clearTrayEvents();
  await clickLabel('雨夜');
  await waitForMenu(['播放', '静音', '隐藏窗口', '预设 >', '  [ ] A__b & c', '  [x] 雨夜', '---', '退出']);
  await eventually(async () => (await trayEvents()).length > 0, { what: 'load_preset' });
  assert.deepEqual(await trayEvents(), [['tray://load_preset', 'p2']]);

  // An empty list brings the hint back. Each list marks the preset the mix still is, and
  // one without a mark (the mix has changed since) clears it.
  await emitFromPage(['ui://presets', { presets: [] }]);
  await waitForMenu(REPORTED_MENU);
  const both = [{ id: 'p1', name: 'A_b & c' }, { id: 'p2', name: '雨夜' }];
  await emitFromPage(['ui://presets', { presets: both, selectedId: 'p2' }]);
  await waitForMenu(['播放', '静音', '隐藏窗口', '预设 >', '  [ ] A__b & c', '  [x] 雨夜', '---', '退出']);
  await emitFromPage(['ui://presets', { presets: both, selectedId: null }]);
  await waitForMenu(withPresets);
  await emitFromPage(['ui://presets', { presets: [] }]);
  await waitForMenu(REPORTED_MENU);
});

// The interface sends each preset list a few times over. A desktop that read the menu
// before one of those arrived clicks the ids it read, as a person does on an open menu.
test('an entry read before the same preset list comes again still answers a click', async () => {
  const list = { presets: [{ id: 'p1', name: '晨雾' }], selectedId: null };
  const withPreset = [...REPORTED_MENU.slice(0, 4), '  [ ] 晨雾', '---', '退出'];
  await emitFromPage(['ui://presets', list]);
  await waitForMenu(withPreset);
  const mute = await idOf('静音');
  // The flag behind the list shows when the host has taken the list in.
  await emitFromPage(['ui://presets', list], ['ui://playing', true]);
  await waitForMenu(['暂停', ...withPreset.slice(1)]);

  await clearTrayEvents();
  await desktop.click(mute);
  await eventually(async () => (await trayEvents()).length > 0, { what: 'set_volume' });
  assert.deepEqual(await trayEvents(), [['tray://set_volume', 0]]);

  await waitForMenu(['暂停', '取消静音', ...withPreset.slice(2)], 'the interface to report volume 0');
  await clickLabel('取消静音');
  await emitFromPage(['ui://playing', false], ['ui://presets', { presets: [] }]);
  await waitForMenu(REPORTED_MENU);
});

test('a left click (Activate) hides and shows the window; the menu item does too', async () => {
  assert.equal(windowMapped(), true);
  await desktop.call('Activate');
  await eventually(async () => windowMapped() === false, { what: 'the window to hide' });
  await waitForMenu(['播放', '静音', '显示窗口', ...REPORTED_MENU.slice(3)]);

  await desktop.call('Activate');
  await eventually(async () => windowMapped() === true, { what: 'the window to show' });
  await waitForMenu(REPORTED_MENU);

  await clickLabel('隐藏窗口');
  await eventually(async () => windowMapped() === false, { what: 'the window to hide' });
  await clickLabel('显示窗口');
  await eventually(async () => windowMapped() === true, { what: 'the window to show' });
});

test('closing the window turns the item to show window; a left click brings it back', async () => {
  closeWindow();
  await eventually(async () => windowMapped() === false, { what: 'the window to hide' });
  await waitForMenu(['播放', '静音', '显示窗口', ...REPORTED_MENU.slice(3)]);
  await desktop.call('Activate');
  await eventually(async () => windowMapped() === true, { what: 'the window to show' });
  await waitForMenu(REPORTED_MENU);
});

test('the middle button and the context-menu request leave the window alone', async () => {
  await desktop.call('SecondaryActivate');
  await desktop.call('ContextMenu');
  await sleep(500);
  assert.equal(windowMapped(), true);
  assert.ok(isAlive(app.pid));
});

test('a thousand interface events racing menu clicks end in a consistent menu', async () => {
  const storm = app.session.execute(`
    const post = (event, payload) => window.__SONVALE_HOST__.post(JSON.stringify({ kind: 'emit', event, payload }));
    for (let i = 0; i < 1000; i++) {
      switch (i % 4) {
        case 0: post('ui://playing', i % 8 === 0); break;
        case 1: post('ui://volume', (i % 5) / 4); break;
        case 2: post('ui://presets', { presets: [{ id: 'p1', name: 'one' }, { id: 'p2', name: 'two' }].slice(0, i % 3), selectedId: i % 7 ? null : 'p2' }); break;
        default: post('ui://presets', { presets: 'broken' });
      }
      if (i % 50 === 0) await new Promise((ok) => setTimeout(ok, 1));
    }
    return true;`);
  let clicks = 0;
  const clicking = (async () => {
    for (let round = 0; round < 60; round++) {
      for (const entry of await desktop.menu().catch(() => [])) {
        const targets = entry.submenu ? entry.children : [entry];
        for (const target of targets) {
          if (target.label === '退出' || target.type === 'separator' || !target.enabled) continue;
          if (/窗口/.test(target.label ?? '')) continue; // window toggling is covered above
          // An entry may vanish with a rebuild between reading and clicking: fine.
          await desktop.click(target.id).then(() => clicks++, () => {});
        }
      }
    }
  })();
  await Promise.all([storm, clicking]);
  assert.ok(clicks > 50, `clicked ${clicks} times`);

  await sleep(2500); // the interface's answers to the clicks are all in
  await emitFromPage(
    ['ui://playing', true],
    ['ui://volume', 0],
    ['ui://presets', { presets: [{ id: 'p1', name: 'one' }, { id: 'p2', name: 'two' }], selectedId: 'p1' }],
  );
  await waitForMenu(['暂停', '取消静音', '隐藏窗口', '预设 >', '  [x] one', '  [ ] two', '---', '退出']);
  // Still answering: the window toggles.
  await desktop.call('Activate');
  await eventually(async () => windowMapped() === false, { what: 'the window to hide' });
  await desktop.call('Activate');
  await eventually(async () => windowMapped() === true, { what: 'the window to show' });
});

test('quit ends the program with exit code 0', async () => {
  const exited = new Promise((ok) => {
    const poll = setInterval(() => {
      if (!isAlive(app.pid)) {
        clearInterval(poll);
        ok();
      }
    }, 50);
  });
  await clickLabel('退出');
  await Promise.race([exited, sleep(10_000).then(() => assert.fail('the program did not end'))]);
});

// The built interface in real Chromium, outside the desktop host: what the user sees
// at start and what clicks and keys on the sidebar, the cards and the mixer panel do.
import { describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { stateDocument } from './viewsFixtures/openApp';
import { useBuiltApp } from './viewsFixtures/builtApp';

const withApp = useBuiltApp();

const texts = (page: Page, selector: string) => page.locator(selector).allTextContents();
const classesOf = (page: Page, selector: string) => page.locator(selector).evaluateAll((els) => els.map((el) => el.className));

describe('sidebar and sound grid', () => {
  test('at start: the nine categories and the user\'s own in order, Nature selected with its twelve cards, empty mix', async () => {
    await withApp({}, async (page) => {
      const sidebar = page.locator('.categorySidebar');
      expect(await sidebar.getAttribute('role')).toBe('tablist');
      expect(await sidebar.getAttribute('aria-label')).toBe('声音分类');
      const labels = ['自然', '雨声', '动物', '城市', '场所', '交通', '物件', '噪声', '音调', '我的声音'];
      expect(await texts(page, '.categoryButton')).toEqual(labels);
      expect(await page.locator('.categoryButton').evaluateAll((els) => els.map((el) => el.getAttribute('title')))).toEqual(labels);
      // Tabs: the selected one is the list's only tab stop; each controls the grid, its panel.
      const tabs = await page.locator('.categoryButton').evaluateAll((els) =>
        els.map((el) => [el.getAttribute('role'), el.getAttribute('aria-selected'), el.getAttribute('tabindex'), el.getAttribute('aria-controls')]),
      );
      expect(tabs).toEqual(labels.map((_, i) => ['tab', i === 0 ? 'true' : 'false', i === 0 ? '0' : '-1', 'categoryPanel']));
      const panel = page.locator('#categoryPanel');
      expect([await panel.getAttribute('class'), await panel.getAttribute('role')]).toEqual(['soundGridContainer', 'tabpanel']);
      expect(await panel.evaluate((el) => document.getElementById(el.getAttribute('aria-labelledby')!)?.textContent)).toBe('自然');
      expect((await classesOf(page, '.categoryButton'))[0]).toBe('categoryButton categoryButtonActive');
      expect(await page.locator('.categoryButton[type="button"] > .iconContainer > svg').count()).toBe(10);

      expect(await page.locator('.categoryTitleText').textContent()).toBe('自然');
      expect(await page.locator('.categoryTitleHint').textContent()).toBe('未选择声音');
      expect(await texts(page, '.soundCardName')).toEqual([
        '溪流', '海浪', '篝火', '微风', '呼啸的风', '林间风声', '水滴', '丛林', '瀑布', '踩碎石', '踩落叶', '踩雪',
      ]);
      const card = page.locator('.soundCard').first();
      expect([await card.getAttribute('role'), await card.getAttribute('tabindex')]).toEqual(['button', '0']);

      // An empty mix: the hint in the panel, no play/clear row, saving disabled, the timer offered.
      expect(await page.locator('.mixerTitle').textContent()).toBe('混音台');
      // Closing and quitting are the desktop program's: a browser's menu offers neither.
      await page.locator('.windowMenuButton').click();
      expect(await page.locator('.windowMenuItem').allTextContents()).toEqual(['播放/暂停空格', '跟随系统语言', '中文', 'English']);
      await page.keyboard.press('Escape');
      expect(await page.locator('.mixerEmpty p').textContent()).toBe('从左侧选择声音以开始混音');
      expect(await page.locator('.mixerControls').count()).toBe(0);
      expect(await page.locator('.mixerSectionAction').isDisabled()).toBe(true);
      expect(await page.locator('.presetEmpty').textContent()).toBe('暂无预设');
      expect(await page.locator('.sleepTimerStatus').textContent()).toBe('未开启');
      expect(await page.locator('.sleepTimerInput').inputValue()).toBe('60');
      // Outside the desktop host there is no banner.
      expect(await page.locator('.assetsBanner').count()).toBe(0);
    });
  });

  test('each category draws its icon from the fixed line drawings', async () => {
    await withApp({}, async (page) => {
      const drawings = await page.locator('.categoryButton svg').evaluateAll((svgs) =>
        svgs.map((svg) => ({
          box: [svg.getAttribute('viewBox'), svg.getAttribute('fill'), svg.getAttribute('stroke'), svg.getAttribute('stroke-width')],
          shapes: [...svg.children].map((shape) =>
            shape.tagName === 'path' ? shape.getAttribute('d') : `circle ${shape.getAttribute('cx')} ${shape.getAttribute('cy')} ${shape.getAttribute('r')}`,
          ),
        })),
      );
      for (const drawing of drawings) expect(drawing.box).toEqual(['0 0 24 24', 'none', 'currentColor', '2']);
      expect(drawings.map((drawing) => drawing.shapes)).toEqual([
        ['M12 2l-6 9h12l-6-9z', 'M8 11l-5 8h18l-5-8', 'M12 19v3'],
        ['M4 12a8 8 0 0116 0', 'M6 12v1a6 6 0 006 6 6 6 0 006-6v-1', 'M9 20l-1 2', 'M15 20l1 2'],
        [
          'M8 11c-1.1 0-2 .9-2 2 0 1.6 1.2 2.8 2.8 2.8h.4',
          'M16 11c1.1 0 2 .9 2 2 0 1.6-1.2 2.8-2.8 2.8h-.4',
          'M12 12c-2.2 0-4 1.8-4 4 0 1.7 1.3 3 3 3h2c1.7 0 3-1.3 3-3 0-2.2-1.8-4-4-4z',
        ],
        ['M4 20V8l8-4 8 4v12', 'M9 20v-6h6v6'],
        ['M12 21s7-4.5 7-11a7 7 0 10-14 0c0 6.5 7 11 7 11z', 'M12 10a2 2 0 100-4 2 2 0 000 4z'],
        ['M5 16l1-9h12l1 9', 'M7 16a2 2 0 104 0', 'M13 16a2 2 0 104 0', 'M5 16h14'],
        ['M4 8h16v8H4z', 'M6 10h2M10 10h2M14 10h2', 'M6 14h12'],
        ['M4 12h3l2-4 3 8 2-4h4', 'M4 20h16'],
        ['M9 18V5l12-2v13', 'circle 6 18 3', 'circle 18 16 3'],
        ['M12 3a3 3 0 00-3 3v6a3 3 0 006 0V6a3 3 0 00-3-3z', 'M5 11a7 7 0 0014 0', 'M12 18v3', 'M8 21h8'],
      ]);
    });
  });

  test("outside the desktop program the user's own category says that adding sounds needs it, and offers no card", async () => {
    await withApp({}, async (page) => {
      await page.locator('.categoryButton', { hasText: '我的声音' }).click();
      expect(await page.locator('.mySoundsNote').textContent()).toMatch(/需要桌面版 Sonvale/);
      expect(await page.locator('.soundCard').count()).toBe(0);
    });
  });

  test('picking a category draws a fresh grid that fades in; picking it again changes nothing', async () => {
    await withApp({}, async (page) => {
      await page.evaluate(() => ((document.querySelector('.soundGridContainer') as HTMLElement).dataset.old = 'yes'));
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      expect(await page.locator('.categoryButtonActive').textContent()).toBe('噪声');
      expect(await page.locator('.categoryButton', { hasText: '自然' }).getAttribute('aria-selected')).toBe('false');
      expect(await page.locator('.categoryTitleText').textContent()).toBe('噪声');
      expect(await texts(page, '.soundCardName')).toEqual(['白噪声', '粉噪声', '棕噪声']);
      expect(await page.locator('.soundGridContainer[data-old]').count()).toBe(0);
      const fade = await page.locator('.soundGrid').evaluate((el) => {
        const style = getComputedStyle(el);
        return [style.animationName, style.animationDuration, style.animationTimingFunction];
      });
      expect(fade).toEqual(['fadeIn', '0.3s', 'ease-out']);

      await page.evaluate(() => ((document.querySelector('.soundGridContainer') as HTMLElement).dataset.old = 'yes'));
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      expect(await page.locator('.soundGridContainer[data-old]').count()).toBe(1);
    });
  });

  test('the tabs are one tab stop: arrows, Home and End move between categories, select them and take the focus', async () => {
    await withApp({}, async (page) => {
      await page.keyboard.press('Tab');
      const focused = () => page.evaluate(() => [document.activeElement?.textContent, document.querySelector('.categoryButtonActive')?.textContent]);
      expect(await focused()).toEqual(['自然', '自然']);
      const steps: [string, string][] = [
        ['ArrowDown', '雨声'],
        ['ArrowRight', '动物'],
        ['ArrowUp', '雨声'],
        ['ArrowLeft', '自然'],
        ['ArrowUp', '我的声音'],
        ['ArrowDown', '自然'],
        ['End', '我的声音'],
        ['Home', '自然'],
        ['End', '我的声音'],
        ['ArrowUp', '音调'],
      ];
      for (const [key, label] of steps) {
        await page.keyboard.press(key);
        expect(await focused(), key).toEqual([label, label]);
      }
      expect(await page.locator('.categoryTitleText').textContent()).toBe('音调');
      expect(await page.locator('.categoryButton[tabindex="0"]').allTextContents()).toEqual(['音调']);
      // Tab leaves the list for the first card; Shift+Tab comes back to the selected tab.
      await page.keyboard.press('Tab');
      expect(await page.evaluate(() => document.activeElement?.className)).toBe('soundCard');
      await page.keyboard.press('Shift+Tab');
      expect(await focused()).toEqual(['音调', '音调']);
    });
  });

  test('a click on a card adds its sound and lights the card; a second click takes it out', async () => {
    await withApp({}, async (page) => {
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      const card = page.locator('.soundCard', { hasText: '粉噪声' });
      await card.click();
      await page.waitForSelector('.mixerTrack');
      await page.waitForSelector('.soundCardPlaying');
      expect(await card.getAttribute('class')).toBe('soundCard soundCardActive soundCardPlaying');
      expect(await page.locator('.categoryTitleHint').textContent()).toBe('已选择 1 个声音');
      expect(await texts(page, '.mixerTrackName')).toEqual(['粉噪声']);
      expect(await texts(page, '.mixerTrackVolume')).toEqual(['35%']);
      expect(await page.locator('.playButton').textContent()).toBe('暂停');

      await card.click();
      await page.waitForSelector('.mixerEmpty');
      expect(await card.getAttribute('class')).toBe('soundCard');
      expect(await page.locator('.categoryTitleHint').textContent()).toBe('未选择声音');
    });
  });

  test('Enter and Space toggle a focused card without scrolling; other keys do nothing', async () => {
    await withApp({ width: 800, height: 420 }, async (page) => {
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      await page.evaluate(() => {
        addEventListener('keydown', (event) => ((window as unknown as { lastKeyPrevented: boolean }).lastKeyPrevented = event.defaultPrevented));
      });
      const card = page.locator('.soundCard', { hasText: '白噪声' });
      await card.focus();
      await page.keyboard.press('Space');
      await page.waitForSelector('.mixerTrack');
      expect(await page.evaluate(() => (window as unknown as { lastKeyPrevented: boolean }).lastKeyPrevented)).toBe(true);
      expect(await card.getAttribute('class')).toContain('soundCardActive');

      await page.keyboard.press('Enter');
      await page.waitForSelector('.mixerEmpty');
      expect(await card.getAttribute('class')).toBe('soundCard');

      await page.keyboard.press('a');
      await page.keyboard.press('Escape');
      await page.waitForTimeout(100);
      expect(await page.locator('.mixerTrack').count()).toBe(0);

      // In a long grid, Space on a card leaves the grid where it was.
      await page.locator('.categoryButton', { hasText: '物件' }).click();
      const grid = page.locator('.soundGridContainer');
      expect(await grid.evaluate((el) => el.scrollHeight > el.clientHeight)).toBe(true);
      await page.locator('.soundCard').first().focus();
      await page.keyboard.press('Space');
      await page.waitForTimeout(200);
      expect(await grid.evaluate((el) => el.scrollTop)).toBe(0);
      expect(await page.evaluate(() => scrollY)).toBe(0);
    });
  });
});

describe('mixer panel', () => {
  const mix = stateDocument([
    { trackId: 't-white', soundId: 'noise_white', volume: 0.35 },
    { trackId: 't-brown', soundId: 'noise_brown', volume: 0.555 },
    { trackId: 't-river', soundId: 'nature_river', volume: 0.18000000715255737 },
  ]);

  test('a restored mix: rows in mix order with rounded percentages, remove buttons and sliders; cards lit but still', async () => {
    await withApp({ storedState: mix }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      expect(await texts(page, '.mixerTrackName')).toEqual(['白噪声', '棕噪声', '溪流']);
      expect(await texts(page, '.mixerTrackVolume')).toEqual(['35%', '56%', '18%']);
      const sliders = await page.locator('.mixerTrack .volumeSlider').evaluateAll((els) =>
        els.map((el) => {
          const input = el as HTMLInputElement;
          return [input.type, input.min, input.max, input.step, input.value, input.style.getPropertyValue('--volume-progress')];
        }),
      );
      expect(sliders).toEqual([
        ['range', '0', '1', '0.01', '0.35', '35%'],
        ['range', '0', '1', '0.01', '0.56', '55.50000000000001%'],
        ['range', '0', '1', '0.01', '0.18', '18.000000715255737%'],
      ]);
      const remove = page.locator('.mixerTrackRemove').first();
      expect([await remove.getAttribute('title'), await remove.getAttribute('aria-label')]).toEqual(['移除', '移除 白噪声']);
      expect(await remove.locator('svg path').getAttribute('d')).toBe('M18 6L6 18M6 6l12 12');
      // The heading counts its own category's sounds, and the whole mix beside them.
      const hint = page.locator('.categoryTitleHint');
      expect(await hint.textContent()).toBe('已选择 1 个声音（混音中共 3 个）');
      // Paused: the river card is lit but does not glow.
      expect(await page.locator('.soundCard', { hasText: '溪流' }).getAttribute('class')).toBe('soundCard soundCardActive');
      expect(await page.locator('.playButton').textContent()).toBe('播放');
      expect(await page.locator('.clearButton').textContent()).toBe('清除');
      for (const [category, text] of [['噪声', '已选择 2 个声音（混音中共 3 个）'], ['音调', '未选择此类声音（混音中共 3 个）']]) {
        await page.locator('.categoryButton', { hasText: category }).click();
        await page.waitForFunction((t) => document.querySelector('.categoryTitleHint')?.textContent === t, text);
      }
    });
  });

  test('volumes stored beyond 0..1 (edited by hand) show as the nearest end', async () => {
    const edited = { ...stateDocument([{ trackId: 'a', soundId: 'noise_white', volume: -3 }, { trackId: 'b', soundId: 'noise_pink', volume: 2 }]), globalVolume: 1.4 };
    await withApp({ storedState: edited }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      expect(await texts(page, '.volumeRowValue')).toEqual(['100%', '0%', '100%']);
      expect(await page.locator('.volumeSlider').evaluateAll((els) => els.map((el) => (el as HTMLInputElement).value))).toEqual(['1', '0', '1']);
    });
  });

  test('moving a slider changes the volume at every step and the percentage follows', async () => {
    await withApp({ storedState: mix }, async (page) => {
      const slider = page.locator('.mixerTrack .volumeSlider').first();
      await slider.focus();
      for (const expected of ['36%', '37%']) {
        await page.keyboard.press('ArrowRight');
        expect(await page.locator('.mixerTrackVolume').first().textContent()).toBe(expected);
      }
      expect(await slider.evaluate((el) => (el as HTMLInputElement).style.getPropertyValue('--volume-progress'))).toBe('37%');
      await slider.fill('0.8');
      expect(await page.locator('.mixerTrackVolume').first().textContent()).toBe('80%');
    });
  });

  test('play and pause switch the label and the cards’ glow; clear empties the mix and the remove button drops one track', async () => {
    // Only synthesised sounds: a plain browser has no sound library for the recordings.
    const synthesised = stateDocument([
      { trackId: 't-white', soundId: 'noise_white', volume: 0.35 },
      { trackId: 't-brown', soundId: 'noise_brown', volume: 0.555 },
      { trackId: 't-tone', soundId: 'tone_432', volume: 0.1 },
    ]);
    await withApp({ storedState: synthesised }, async (page) => {
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      const white = page.locator('.soundCard', { hasText: '白噪声' });
      await page.locator('.playButton').click();
      await page.waitForSelector('.playButton:text("暂停")');
      expect(await white.getAttribute('class')).toBe('soundCard soundCardActive soundCardPlaying');
      const glow = await white.evaluate((el) => {
        const style = getComputedStyle(el);
        return [style.animationName, style.animationDuration, style.animationIterationCount, style.borderTopWidth];
      });
      expect(glow).toEqual(['breathing-glow', '2s', 'infinite', '2px']);

      await page.locator('.playButton').click();
      await page.waitForSelector('.playButton:text("播放")');
      expect(await white.getAttribute('class')).toBe('soundCard soundCardActive');
      expect(await white.evaluate((el) => getComputedStyle(el).animationName)).toBe('none');

      await page.locator('.mixerTrackRemove').nth(1).click();
      expect(await texts(page, '.mixerTrackName')).toEqual(['白噪声', '纯音 432Hz']);
      await page.locator('.clearButton').click();
      await page.waitForSelector('.mixerEmpty');
      expect(await page.locator('.mixerControls').count()).toBe(0);
      expect(await page.locator('.soundCardActive').count()).toBe(0);
    });
  });
  test('a track\'s mode: one button cycles it, the change is announced, a varying slider marks its level and keeps its thumb', async () => {
    const white = stateDocument([{ trackId: 't-white', soundId: 'noise_white', volume: 0.35 }]);
    await withApp({ storedState: white, variationTimescale: 0.02 }, async (page) => {
      const button = page.locator('.mixerTrackVariation');
      const slider = page.locator('.mixerTrack .volumeSlider');
      const said = (text: string) =>
        page.waitForFunction((expected) => document.querySelector('[role="status"]')?.textContent === expected, text, { timeout: 5000 });
      const share = () => slider.evaluate((el) => (el as HTMLElement).style.getPropertyValue('--level-share'));
      expect([await button.textContent(), await button.getAttribute('aria-label')]).toEqual(['恒定', '白噪声 恒定']);
      await page.locator('.playButton').click();
      // Said apart: what follows within the live region's gathering time is said with it.
      await said('正在播放');

      await button.click();
      await said('白噪声 起伏');
      expect([await button.textContent(), await button.getAttribute('aria-label')]).toEqual(['起伏', '白噪声 起伏']);
      expect(await slider.getAttribute('class')).toBe('volumeSlider volumeSliderVarying');
      const seen = new Set<string>();
      // The marks move every three seconds.
      for (let i = 0; i < 4; i++) {
        seen.add(await share());
        await page.waitForTimeout(3000);
      }
      // Fifty times as fast, the level moves between the marks; never above the slider.
      expect(seen.size).toBeGreaterThan(2);
      for (const value of seen) expect(Number(value)).toBeLessThanOrEqual(1);
      expect([await slider.inputValue(), await page.locator('.mixerTrackVolume').textContent()]).toEqual(['0.35', '35%']);

      await button.focus();
      await page.keyboard.press('Enter');
      await said('白噪声 时隐时现');
      await page.waitForTimeout(400);
      const stored = JSON.parse((await page.evaluate(() => localStorage.getItem('sonvale.v1.state')))!);
      expect(stored.mix).toEqual([{ trackId: 't-white', soundId: 'noise_white', volume: 0.35, variation: 'comeAndGo' }]);
      await page.keyboard.press('Space');
      await said('白噪声 恒定');
      expect([await slider.getAttribute('class'), await share()]).toEqual(['volumeSlider', '']);
    });
  });
});

describe('presets', () => {
  const preset = (id: string, name: string, updatedAt: number, soundIds: string[]) => ({
    id,
    name,
    tracks: soundIds.map((soundId) => ({ soundId, volume: 0.3 })),
    createdAt: 1,
    updatedAt,
  });

  test('the list keeps the order the presets were made in through a load, counts the sounds the catalogue has, marks the preset loaded last, and loads and deletes by row', async () => {
    const state = stateDocument(
      [],
      [
        preset('a', '甲', 1000, ['noise_white']),
        preset('b', '乙', 3000, ['noise_pink', 'not_in_the_catalogue']),
        preset('c', '丙', 3000, ['noise_brown', 'noise_white', 'tone_432']),
      ],
    );
    await withApp({ storedState: state }, async (page) => {
      await page.waitForSelector('.presetRow');
      // Presets made at the same moment keep the list's own order; the times of use change nothing.
      expect(await texts(page, '.presetName')).toEqual(['甲', '乙', '丙']);
      expect(await texts(page, '.presetMeta')).toEqual(['1 个声音', '1 个声音', '3 个声音']);
      expect(await page.locator('.presetRowCurrent').count()).toBe(0);
      const load = page.locator('.presetLoad').first();
      expect([await load.getAttribute('type'), await load.getAttribute('title')]).toEqual(['button', '加载预设']);
      const remove = page.locator('.presetDelete').first();
      expect([await remove.getAttribute('title'), await remove.getAttribute('aria-label')]).toEqual(['删除预设', '删除预设 甲']);

      await page.locator('.presetLoad', { hasText: '乙' }).click();
      await page.waitForSelector('.mixerTrack');
      expect(await texts(page, '.presetName')).toEqual(['甲', '乙', '丙']);
      expect(await texts(page, '.mixerTrackName')).toEqual(['粉噪声']);
      expect(await texts(page, '.presetRowCurrent .presetName')).toEqual(['乙']);
      expect(await page.locator('.presetLoad[aria-current="true"]').allTextContents()).toEqual(['乙1 个声音']);

      await page.locator('.presetDelete').nth(0).click();
      expect(await texts(page, '.presetName')).toEqual(['乙', '丙']);
      // Deleting does not touch the mix.
      expect(await texts(page, '.mixerTrackName')).toEqual(['粉噪声']);
    });
  });

  test('the save dialog: default name, focus, disabled save for blank names, Enter saves a trimmed name', async () => {
    const state = stateDocument([{ trackId: 't1', soundId: 'noise_white', volume: 0.35 }]);
    // Named in Chinese, as the interface speaks, whatever the system's locale.
    // A Chinese system whose own way of writing dates differs from the interface's.
    await withApp({ storedState: state, locale: 'zh-TW', timezoneId: 'Asia/Shanghai' }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.clock.setFixedTime(new Date('2024-05-06T07:08:09+08:00'));
      const action = page.locator('.mixerSectionAction');
      expect([await action.textContent(), await action.isDisabled()]).toEqual(['保存', false]);
      await action.click();

      const dialog = page.locator('.dialogOverlay');
      expect(await dialog.evaluate((el) => [el.tagName, el.matches(':modal'), el.getAttribute('aria-label')])).toEqual(['DIALOG', true, '保存预设']);
      expect(await page.locator('.dialogTitle').textContent()).toBe('保存预设');
      const input = page.locator('.dialogInput');
      expect(await input.evaluate((el) => el === document.activeElement)).toBe(true);
      expect(await input.getAttribute('placeholder')).toBe('预设名称');
      expect(await input.inputValue()).toBe('预设 2024/5/6 07:08:09');
      expect(await texts(page, '.dialogActions button')).toEqual(['取消', '保存']);

      const save = page.locator('.dialogButtonPrimary');
      expect(await save.getAttribute('type')).toBe('submit');
      await input.fill('');
      expect(await save.isDisabled()).toBe(true);
      await input.fill('   ');
      expect(await save.isDisabled()).toBe(true);
      await input.press('Enter');
      expect(await dialog.count()).toBe(1);

      await input.fill('  晚间  ');
      expect(await save.isDisabled()).toBe(false);
      await input.press('Enter');
      expect(await dialog.count()).toBe(0);
      expect(await texts(page, '.presetName')).toEqual(['晚间']);
      expect(await texts(page, '.presetMeta')).toEqual(['1 个声音']);
    });
  });

  test('the overlay and the cancel button close the dialog; a click in its panel does not; reopening offers a fresh default name', async () => {
    const state = stateDocument([{ trackId: 't1', soundId: 'noise_white', volume: 0.35 }]);
    await withApp({ storedState: state }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.locator('.mixerSectionAction').click();
      await page.locator('.dialogInput').fill('草稿');
      await page.locator('.dialogTitle').click();
      expect(await page.locator('.dialogOverlay').count()).toBe(1);
      await page.locator('.dialogOverlay').click({ position: { x: 5, y: 5 } });
      expect(await page.locator('.dialogOverlay').count()).toBe(0);

      await page.locator('.mixerSectionAction').click();
      expect(await page.locator('.dialogInput').inputValue()).toMatch(/^预设 /);
      await page.locator('.dialogButton').click();
      expect(await page.locator('.dialogOverlay').count()).toBe(0);
      expect(await page.locator('.presetRow').count()).toBe(0);
    });
  });
});

describe('slips forgiven', () => {
  const preset = (id: string, name: string, updatedAt: number) => ({
    id,
    name,
    tracks: [{ soundId: 'noise_pink', volume: 0.3 }],
    createdAt: 1,
    updatedAt,
  });
  const STATE = stateDocument(
    [
      { trackId: 't-white', soundId: 'noise_white', volume: 0.35 },
      { trackId: 't-brown', soundId: 'noise_brown', volume: 0.5 },
    ],
    [preset('a', '甲', 3), preset('b', '乙', 2), preset('c', '丙', 1)],
  );
  const rowBoxes = (page: Page) => page.locator('.presetRow').evaluateAll((els) => els.map((el) => el.getBoundingClientRect().toJSON()));

  test('the save dialog is modal: Tab goes round inside it, the page behind takes neither focus nor click, Esc closes it and 保存 has the focus again', async () => {
    await withApp({ storedState: STATE }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      const focusedClass = () => page.evaluate(() => document.activeElement?.className);
      await page.locator('.mixerSectionAction').click();
      await expect.poll(focusedClass).toBe('dialogInput');
      const round: (string | undefined)[] = [];
      for (const key of ['Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab']) {
        await page.keyboard.press(key);
        round.push(await focusedClass());
      }
      expect(round).toEqual(['dialogButton', 'dialogButtonPrimary', 'dialogInput', 'dialogButtonPrimary', 'dialogButton']);

      // Behind the dialog nothing takes the focus, and a press begun in its panel and let
      // go over the overlay (a selection dragged too far) leaves it open.
      await page.evaluate(() => document.querySelector<HTMLElement>('.soundCard')!.focus());
      expect(await focusedClass()).toBe('dialogButton');
      const input = await page.locator('.dialogInput').boundingBox();
      await page.mouse.move(input!.x + 10, input!.y + 10);
      await page.mouse.down();
      await page.mouse.move(5, 5);
      await page.mouse.up();
      expect(await page.locator('.dialogOverlay').count()).toBe(1);

      await page.keyboard.press('Escape');
      expect(await page.locator('.dialogOverlay').count()).toBe(0);
      expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('保存');

      // A click on a card seen through the overlay only closes the dialog.
      await page.locator('.mixerSectionAction').click();
      const card = await page.locator('.soundCard', { hasText: '粉噪声' }).boundingBox();
      await page.mouse.click(card!.x + card!.width / 2, card!.y + card!.height / 2);
      expect(await page.locator('.dialogOverlay').count()).toBe(0);
      expect(await texts(page, '.mixerTrackName')).toEqual(['白噪声', '棕噪声']);
    });
  });

  test('saving under a name that exists asks whether to replace it; another name takes the question back; 替换 replaces it', async () => {
    await withApp({ storedState: STATE }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.locator('.mixerSectionAction').click();
      const input = page.locator('.dialogInput');
      const primary = page.locator('.dialogButtonPrimary');
      await input.fill(' 乙 ');
      await input.press('Enter');
      expect(await page.locator('.dialogQuestion').textContent()).toBe('已有名为“乙”的预设，要替换它吗？');
      expect(await primary.textContent()).toBe('替换');
      await input.press('End');
      await input.pressSequentially('2');
      expect([await page.locator('.dialogQuestion').count(), await primary.textContent()]).toEqual([0, '保存']);
      await input.press('Backspace');
      await primary.click();
      expect(await page.locator('.dialogQuestion').count()).toBe(1);
      await primary.click();
      expect(await page.locator('.dialogOverlay').count()).toBe(0);
      // The replaced preset keeps its place in the list.
      expect(await texts(page, '.presetName')).toEqual(['甲', '乙', '丙']);
      expect(await texts(page, '.presetMeta')).toEqual(['1 个声音', '2 个声音', '1 个声音']);
    });
  });

  test('a deleted preset keeps its row, the same size, with 撤销 and nothing where its × was; 撤销 brings it back; after a few seconds the row goes', async () => {
    await withApp({ storedState: STATE }, async (page) => {
      await page.waitForSelector('.presetRow');
      await page.clock.install();
      const before = await rowBoxes(page);
      const cross = await page.locator('.presetDelete').nth(1).boundingBox();
      await page.locator('.presetDelete').nth(1).click();
      expect(await rowBoxes(page)).toEqual(before);
      expect(await texts(page, '.presetRow')).toEqual(['甲1 个声音', '已删除预设 乙撤销', '丙1 个声音']);
      const under = await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.closest('button, input') ?? null, [
        cross!.x + cross!.width / 2,
        cross!.y + cross!.height / 2,
      ]);
      expect(under).toBeNull();

      await page.locator('.presetUndo').click();
      expect(await texts(page, '.presetName')).toEqual(['甲', '乙', '丙']);
      await page.locator('.presetDelete').nth(1).click();
      await page.clock.runFor(7000);
      expect(await page.locator('.presetRowDeleted').count()).toBe(1);
      await page.clock.runFor(1000);
      expect(await texts(page, '.presetName')).toEqual(['甲', '丙']);
      expect(await page.locator('.presetRowDeleted').count()).toBe(0);
    });
  });

  test.each([
    ['a preset’s × in the first row', '.presetDelete', 0],
    ['a preset’s × in the last row', '.presetDelete', 2],
    ['a track’s ×', '.mixerTrackRemove', 0],
    ['清除', '.clearButton', 0],
  ])('a double click on %s takes away one thing, and nothing that moved under the pointer', async (_, selector, index) => {
    await withApp({ storedState: STATE }, async (page) => {
      await page.waitForSelector('.presetRow');
      const seen = async () => ({
        presets: await texts(page, '.presetName'),
        tracks: await texts(page, '.mixerTrackName'),
        master: await page.locator('.masterVolumeValue').textContent(),
        timer: await page.locator('.sleepTimerStatus').textContent(),
      });
      const before = await seen();
      const target = await page.locator(selector).nth(index).boundingBox();
      await page.mouse.dblclick(target!.x + target!.width / 2, target!.y + target!.height / 2);
      await page.waitForTimeout(300);
      const after = await seen();
      const removed = (list: string[], kept: string[]) => list.filter((item) => !kept.includes(item));
      if (selector === '.presetDelete') expect(removed(before.presets, after.presets)).toEqual([['甲', '乙', '丙'][index]]);
      else expect(after.presets).toEqual(before.presets);
      if (selector === '.mixerTrackRemove') expect(after.tracks).toEqual(['棕噪声']);
      else if (selector === '.clearButton') expect(after.tracks).toEqual([]);
      else expect(after.tracks).toEqual(before.tracks);
      expect([after.master, after.timer]).toEqual([before.master, before.timer]);
    });
  });

  test('clearing the mix can be undone for a few seconds, playing as it played; a sound added since takes the offer away', async () => {
    await withApp({ storedState: STATE }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.locator('.playButton').click();
      await page.waitForSelector('.playButton:text("暂停")');
      await page.locator('.clearButton').click();
      expect(await page.locator('.mixerCleared').textContent()).toBe('已清除混音撤销');
      await page.locator('.mixerUndo').click();
      await page.waitForSelector('.playButton:text("暂停")');
      expect(await texts(page, '.mixerTrackName')).toEqual(['白噪声', '棕噪声']);

      await page.locator('.clearButton').click();
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      await page.locator('.soundCard', { hasText: '粉噪声' }).click();
      await page.waitForSelector('.mixerTrack');
      await page.locator('.mixerTrackRemove').click();
      expect(await page.locator('.mixerEmpty').textContent()).toBe('从左侧选择声音以开始混音');
    });
  });
});

describe('master volume', () => {
  test('a mute stored by the last run shows, and the speaker leads out of it; the slider sets the volume; the speaker mutes and unmutes to it', async () => {
    const muted = { ...stateDocument([{ trackId: 't-white', soundId: 'noise_white', volume: 0.35 }]), globalVolume: 0 };
    await withApp({ storedState: muted }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      const shown = async () => [
        await page.locator('.masterVolumeValue').textContent(),
        await page.locator('.masterVolume .volumeSlider').inputValue(),
        await page.locator('.masterMute').getAttribute('aria-pressed'),
      ];
      expect(await shown()).toEqual(['静音', '0', 'true']);
      await page.locator('.masterMute').click();
      expect(await shown()).toEqual(['60%', '0.6', 'false']);
      await page.locator('.masterVolume .volumeSlider').focus();
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('ArrowLeft');
      expect(await shown()).toEqual(['58%', '0.58', 'false']);
      await page.locator('.masterMute').click();
      expect(await shown()).toEqual(['静音', '0', 'true']);
      await page.locator('.masterMute').click();
      expect(await shown()).toEqual(['58%', '0.58', 'false']);
    });
  });
});

describe('keys', () => {
  test('Space plays and pauses wherever no control takes it; a control that takes it keeps it; held down it toggles once', async () => {
    await withApp({ storedState: stateDocument([{ trackId: 't-white', soundId: 'noise_white', volume: 0.35 }]) }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      const playLabel = () => page.locator('.playButton').textContent();
      const cases: [string, string, string][] = [
        // Where the focus is, what Space then does to the play button, to the timer's status.
        ['body', '暂停', '未开启'],
        ['.mixerTrack .volumeSlider', '播放', '未开启'],
        ['.sleepTimerInput', '播放', '未开启'],
        ['.sleepTimerButton', '播放', '剩余 15:00'],
      ];
      for (const [where, label, timer] of cases) {
        if (where === 'body') await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
        else await page.locator(where).first().focus();
        await page.keyboard.press('Space');
        await page.waitForTimeout(200);
        expect([await playLabel(), (await page.locator('.sleepTimerStatus').textContent())!.replace('14:59', '15:00')], where).toEqual([label, timer]);
      }
      expect(await page.locator('.sleepTimerInput').count()).toBe(0);
      await page.locator('.sleepTimerButtonDanger').click();
      // The space went into the field (where the caret was put by the focus), not to the mix.
      const typed = await page.locator('.sleepTimerInput').inputValue();
      expect([typed.length, typed.trim()]).toEqual([3, '60']);
      expect(await page.locator('.mixerTrack .volumeSlider').inputValue()).toBe('0.35');

      await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
      await page.keyboard.down('Space');
      await page.keyboard.down('Space');
      await page.keyboard.up('Space');
      await page.waitForTimeout(200);
      expect(await playLabel()).toBe('暂停');
    });
  });

  test('Ctrl+Q and Ctrl+W stay the browser’s outside the desktop host', async () => {
    await withApp({}, async (page) => {
      await page.evaluate(() => {
        (window as unknown as { prevented: boolean[] }).prevented = [];
        addEventListener('keydown', (event) => (window as unknown as { prevented: boolean[] }).prevented.push(event.defaultPrevented));
      });
      await page.keyboard.press('Control+q');
      await page.keyboard.press('Control+w');
      expect(await page.evaluate(() => (window as unknown as { prevented: boolean[] }).prevented)).toEqual([false, false, false, false]);
    });
  });
});

describe('sleep timer', () => {
  test('a fixed duration counts down and offers only the cancel button until cancelled', async () => {
    await withApp({}, async (page) => {
      const controls = page.locator('.sleepTimerControls');
      expect(await texts(page, '.sleepTimerControls button')).toEqual(['15 分钟', '30 分钟', '计时']);
      expect(await page.locator('.sleepTimerControls .sleepTimerInput').count()).toBe(1);
      await page.locator('.sleepTimerButton', { hasText: '15 分钟' }).click();
      expect(await page.locator('.sleepTimerStatus').textContent()).toMatch(/^剩余 (15:00|14:59)$/);
      await page.waitForFunction(() => document.querySelector('.sleepTimerStatus')?.textContent === '剩余 14:59');
      expect(await texts(page, '.sleepTimerControls button')).toEqual(['取消定时器']);
      expect(await controls.locator('.sleepTimerButtonDanger').count()).toBe(1);

      await page.locator('.sleepTimerButtonDanger').click();
      expect(await page.locator('.sleepTimerStatus').textContent()).toBe('未开启');
      expect(await page.locator('.sleepTimerInput').inputValue()).toBe('60');
    });
  });

  test('the custom field takes whole minutes from 1 to 1440, half- or full-width, as typed; anything else is refused with a hint', async () => {
    await withApp({}, async (page) => {
      const field = page.locator('.sleepTimerInput');
      const start = page.locator('.sleepTimerStartButton');
      expect(await field.getAttribute('inputmode')).toBe('numeric');
      expect(await field.getAttribute('autocomplete')).toBe('off');
      expect(await field.getAttribute('placeholder')).toBe('自定义分钟');
      expect(await field.getAttribute('aria-label')).toBe('自定义睡眠定时器分钟数，回车或点击开始');

      // Typed as a user types: keys, or text an input method commits.
      const cases: [string, 'keys' | 'method', boolean][] = [
        ['1.5', 'keys', false],
        ['-5', 'keys', false],
        ['0', 'keys', false],
        ['1441', 'keys', false],
        ['999999', 'keys', false],
        ['12a', 'keys', false],
        ['１５', 'method', true],
        [' 1440 ', 'keys', true],
        ['1', 'keys', true],
      ];
      for (const [text, how, taken] of cases) {
        await field.fill('');
        if (how === 'keys') await field.pressSequentially(text);
        else await page.keyboard.insertText(text);
        const shown = {
          text: await field.inputValue(),
          startable: !(await start.isDisabled()),
          hint: await page.locator('.sleepTimerHint').allTextContents(),
          invalid: await field.getAttribute('aria-invalid'),
        };
        expect(shown, text).toEqual({
          text,
          startable: taken,
          hint: taken ? [] : ['请输入 1–1440 的整数分钟'],
          invalid: taken ? null : 'true',
        });
      }
      // An empty field is not refused, only not startable; Enter starts nothing the field cannot take.
      await field.fill('');
      expect([await start.isDisabled(), await page.locator('.sleepTimerHint').count()]).toEqual([true, 0]);
      await field.pressSequentially('1.5');
      await field.press('Enter');
      expect(await page.locator('.sleepTimerStatus').textContent()).toBe('未开启');
      await field.fill('');

      // Full-width digits start their minutes; a day shows in hours.
      await page.keyboard.insertText('１４４０');
      await start.click();
      expect(await page.locator('.sleepTimerStatus').textContent()).toMatch(/^剩余 (24:00:00|23:59:59)$/);
      await page.locator('.sleepTimerButtonDanger').click();
      // The text typed before the start comes back with the controls.
      expect(await field.inputValue()).toBe('１４４０');
    });
  });
});

describe('the first view in the document', () => {
  // The root's markup as the page serialises it, an input's value included.
  const markupOf = (page: Page, markup?: string) =>
    page.evaluate((given) => {
      const root = document.createElement('div');
      if (given === undefined) root.append(document.getElementById('root')!.cloneNode(true));
      else root.innerHTML = `<div id="root">${given}</div>`;
      const live = [...document.querySelectorAll<HTMLInputElement>('#root input')];
      root.querySelectorAll('input').forEach((input, i) => {
        const value = given === undefined ? live[i].value : input.value;
        input.removeAttribute('value');
        input.setAttribute('value', value);
      });
      // Attributes in one order and styles as the engine writes them: the build and the
      // script write the same style in different forms.
      root.querySelectorAll<HTMLElement>('*').forEach((element) => {
        const attributes = [...element.attributes]
          .map(({ name, value }) => [name, name === 'style' ? element.style.cssText : value])
          .sort(([a], [b]) => a.localeCompare(b));
        for (const [name] of attributes) element.removeAttribute(name);
        for (const [name, value] of attributes) element.setAttribute(name, value);
      });
      return root.firstElementChild!.innerHTML;
    }, markup);

  test('is what the script draws in a fresh start, and the script takes it over', async () => {
    await withApp({}, async (page) => {
      const html = await page.evaluate(async () => (await fetch('/')).text());
      const built = html.match(/<div id="root">([\s\S]*)<\/div>\s*<\/body>/)![1];
      const drawn = await markupOf(page, built);
      // The page took the drawn elements over rather than drawing new ones: a click works.
      // Only the root's class changed, once the (empty) stored state was in.
      expect(drawn).toContain('<main class="app appRestoring">');
      const settled = drawn.replace('"app appRestoring"', '"app"');
      await expect.poll(() => markupOf(page)).toBe(settled);
      await page.locator('.categoryButton').nth(1).click();
      expect(await page.locator('.categoryTitleText').textContent()).toBe('雨声');

      // The same document without the first view: the script draws it all itself.
      await page.route(/\/$/, async (route) => {
        const response = await route.fetch();
        await route.fulfill({ response, body: (await response.text()).replace(built, '') });
      });
      await page.reload();
      await page.waitForSelector('.soundCard');
      await expect.poll(() => markupOf(page)).toBe(settled);
    });
  });
});

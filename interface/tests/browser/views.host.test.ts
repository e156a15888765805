// Inside a fake desktop host: the sound-library banner (when it shows, the download's
// progress as the host reports it, the host's failure text) and the views following
// the tray's events.
import { describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import type { FakeHostOptions } from './viewsFixtures/fakeHost';
import { useBuiltApp } from './viewsFixtures/builtApp';

const PROGRESS = 'sounds://download_progress';
const MISSING: FakeHostOptions = { soundsStatus: { installed: false, sounds_dir: '/data/sounds' } };

const withApp = useBuiltApp();

async function withHost(host: FakeHostOptions, body: (page: Page) => Promise<void>): Promise<void> {
  await withApp({ host }, async (page) => {
    // The status answer arrives after the first draw.
    await page.waitForFunction(() => window.__fakeHost.sent.some((message) => message.cmd === 'sounds_status'));
    await page.waitForTimeout(100);
    await body(page);
  });
}

const emit = (page: Page, payload: unknown) =>
  page.evaluate(([event, data]) => window.__fakeHost.emit(event as string, data), [PROGRESS, payload] as const);

/** The meta line's texts, and the fill's width when a track is drawn. */
async function progressShown(page: Page) {
  return page.evaluate(() => {
    const meta = [...document.querySelectorAll('.assetsBannerProgressMeta > *')].map((el) => el.textContent);
    const fill = document.querySelector<HTMLElement>('.assetsBannerProgressTrack > .assetsBannerProgressFill');
    return { meta, fill: fill ? fill.style.width : null };
  });
}

describe('when the banner shows', () => {
  test.each([
    ['the pack is missing', { installed: false, sounds_dir: '/x' }, true],
    ['"installed" is the text "true", not the boolean', { installed: 'true', sounds_dir: '/x' }, true],
    ['the status request fails', '读取失败', true],
    ['the pack is installed', { installed: true, sounds_dir: '/x' }, false],
  ])('%s', async (_case, soundsStatus, shown) => {
    await withHost({ soundsStatus }, async (page) => {
      expect(await page.locator('.assetsBanner').count()).toBe(shown ? 1 : 0);
      // No failure text of the status request is ever shown.
      expect(await page.locator('.assetsBannerError').count()).toBe(0);
    });
  });

  test('offered: first in the main element, before the layout, with its text and button', async () => {
    await withHost(MISSING, async (page) => {
      const children = await page.locator('main.app > :not(.visuallyHidden)').evaluateAll((els) => els.map((el) => el.className));
      expect(children).toEqual(['assetsBanner', 'mainLayout']);
      expect(await page.locator('.assetsBannerText').textContent()).toBe('未检测到音频资源，需要下载后才能播放。');
      const button = page.locator('.assetsBannerButton');
      expect([await button.getAttribute('type'), await button.textContent(), await button.isDisabled()]).toEqual([
        'button', '下载音频资源', false,
      ]);
      expect(await page.locator('.assetsBannerProgressBlock').count()).toBe(0);
    });
  });
});

describe('during a download', () => {
  test('the block follows the reported progress, with the bytes received whether or not the size is known', async () => {
    await withHost(MISSING, async (page) => {
      await page.locator('.assetsBannerButton').click();
      const button = page.locator('.assetsBannerButton');
      expect([await button.textContent(), await button.isDisabled()]).toEqual(['取消', false]);
      // Before any report: nothing received, no rate.
      expect(await progressShown(page)).toEqual({ meta: ['已接收 0 B', '—'], fill: null });

      const cases: [unknown, { meta: string[]; fill: string | null }][] = [
        [{ downloaded_bytes: 0, total_bytes: 1000, bytes_per_sec: 0, done: false }, { meta: ['0%', '0 B / 1000 B', '—'], fill: '0%' }],
        [{ downloaded_bytes: 999, total_bytes: 1000, bytes_per_sec: 1536, done: false }, { meta: ['99%', '999 B / 1000 B', '1.5 KB/s'], fill: '99.9%' }],
        [{ downloaded_bytes: 1572864, total_bytes: null, bytes_per_sec: 1048576, done: false }, { meta: ['已接收 1.5 MB', '1.0 MB/s'], fill: null }],
        [{ downloaded_bytes: 1048575, total_bytes: 0, bytes_per_sec: 1073741824, done: false }, { meta: ['已接收 1024.0 KB', '1.00 GB/s'], fill: null }],
        // Not an object: ignored, the last report stays.
        ['garbage', { meta: ['已接收 1024.0 KB', '1.00 GB/s'], fill: null }],
        // Members of the wrong type take their defaults.
        [{ downloaded_bytes: '5', total_bytes: '9', bytes_per_sec: 'fast' }, { meta: ['已接收 0 B', '—'], fill: null }],
        [{ downloaded_bytes: 1500, total_bytes: 1000, bytes_per_sec: 512.25, done: true }, { meta: ['100%', '1.5 KB / 1000 B', '512.25 B/s'], fill: '100%' }],
      ];
      for (const [payload, expected] of cases) {
        await emit(page, payload);
        await page.waitForTimeout(50);
        expect(await progressShown(page), JSON.stringify(payload)).toEqual(expected);
      }
      // Every byte is in: the pack is being unpacked, which runs to its end.
      expect([await button.textContent(), await button.isDisabled()]).toEqual(['正在安装…', true]);
      await button.click({ force: true });
      expect(await page.evaluate(() => window.__fakeHost.sent.filter((m) => m.cmd === 'cancel_install_sounds').length)).toBe(0);
      expect(await page.evaluate(() => window.__fakeHost.pendingInstalls())).toBe(1);
    });
  });

  test('取消 puts the banner back as it was at once and asks the host to stop', async () => {
    await withHost(MISSING, async (page) => {
      const button = page.locator('.assetsBannerButton');
      await button.click();
      await emit(page, { downloaded_bytes: 102400, total_bytes: null, bytes_per_sec: 0, done: false });
      await page.waitForSelector('.assetsBannerProgressBlock');
      await button.click();
      expect([await button.textContent(), await button.isDisabled()]).toEqual(['下载音频资源', false]);
      expect(await page.locator('.assetsBannerProgressBlock').count()).toBe(0);
      expect(await page.evaluate(() => window.__fakeHost.sent.filter((m) => m.cmd === 'cancel_install_sounds').length)).toBe(1);
      // The stopped run's answer tells nothing.
      await page.evaluate(() => window.__fakeHost.finishInstall('下载已取消。\nCallback aborted'));
      await page.waitForTimeout(100);
      expect(await page.locator('.assetsBannerError').count()).toBe(0);
    });
  });

  test('a failure shows the host’s sentence with its detail below and offers 重试; the next attempt clears it and success removes the banner', async () => {
    await withHost(MISSING, async (page) => {
      const button = page.locator('.assetsBannerButton');
      await button.click();
      await emit(page, { downloaded_bytes: 10, total_bytes: 100, bytes_per_sec: 5, done: false });
      await page.evaluate(() =>
        window.__fakeHost.finishInstall('下载时连接中断，请重试。\nrequest or response body error for url (https://x/sounds.zip): Recv failure'),
      );
      await page.waitForSelector('.assetsBannerError');
      expect(await page.locator('.assetsBannerError .failureSentence').textContent()).toBe('下载时连接中断，请重试。');
      expect(await page.locator('.assetsBannerError .failureDetail').textContent()).toBe(
        'request or response body error for url (https://x/sounds.zip): Recv failure',
      );
      expect([await button.textContent(), await button.isDisabled()]).toEqual(['重试', false]);
      expect(await page.locator('.assetsBannerProgressBlock').count()).toBe(0);

      await button.click();
      expect(await page.locator('.assetsBannerError').count()).toBe(0);
      expect(await progressShown(page)).toEqual({ meta: ['已接收 0 B', '—'], fill: null });
      await page.evaluate(() => window.__fakeHost.finishInstall());
      await page.waitForSelector('.assetsBanner', { state: 'detached' });
      const children = await page.locator('main.app > :not(.visuallyHidden)').evaluateAll((els) => els.map((el) => el.className));
      expect(children).toEqual(['mainLayout']);
    });
  });
});

describe('tray events', () => {
  test('play from the tray lights the glow and the pause label; a preset loaded from the tray keeps its place in the list', async () => {
    const storedState = {
      version: 1,
      globalVolume: 0.6,
      presets: [
        { id: 'p-new', name: '新', tracks: [{ soundId: 'noise_pink', volume: 0.3 }], createdAt: 2, updatedAt: 2 },
        { id: 'p-old', name: '旧', tracks: [{ soundId: 'noise_brown', volume: 0.4 }], createdAt: 1, updatedAt: 1 },
      ],
      mix: [{ trackId: 't1', soundId: 'noise_white', volume: 0.35 }],
    };
    await withHost({ soundsStatus: { installed: true, sounds_dir: '/data/sounds' }, storedState }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      await page.evaluate(() => window.__fakeHost.emit('tray://set_playing', true));
      await page.waitForSelector('.soundCardPlaying');
      expect(await page.locator('.playButton').textContent()).toBe('暂停');

      await page.evaluate(() => window.__fakeHost.emit('tray://load_preset', 'p-old'));
      await page.waitForFunction(() => document.querySelector('.mixerTrackName')?.textContent === '棕噪声');
      expect(await page.locator('.presetName').allTextContents()).toEqual(['新', '旧']);
      expect(await page.locator('.mixerTrackVolume').allTextContents()).toEqual(['40%']);
      expect(await page.locator('.soundCardPlaying').allTextContents()).toEqual(['棕噪声']);
    });
  });
});

describe('a covered window', () => {
  test('holds the glows still, a card lit meanwhile too; in sight again they go on from where they stood', async () => {
    const storedState = { version: 1, globalVolume: 0.6, presets: [], mix: [{ trackId: 't1', soundId: 'noise_white', volume: 0.35 }] };
    await withHost({ soundsStatus: { installed: true, sounds_dir: '/data/sounds' }, storedState }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      await page.evaluate(() => window.__fakeHost.emit('tray://set_playing', true));
      const glowTimes = () =>
        page.evaluate(() =>
          document
            .getAnimations()
            .filter((animation) => (animation as CSSAnimation).animationName === 'breathing-glow')
            .map((animation) => ({ paused: animation.playState === 'paused', time: Number(animation.currentTime) })),
        );
      // The page has taken the glow over once it holds it paused.
      await page.waitForFunction(() => document.getAnimations().some((animation) => animation.playState === 'paused'));

      await page.evaluate(() => window.__fakeHost.emit('window://covered', true));
      await page.waitForTimeout(150);
      await page.locator('.soundCard', { hasText: '粉噪声' }).click();
      await page.waitForFunction(() => document.querySelectorAll('.soundCardPlaying').length === 2);
      await page.waitForTimeout(300);
      const covered = await glowTimes();
      await page.waitForTimeout(700);
      expect(await glowTimes()).toEqual(covered);
      expect(covered.map((glow) => glow.paused)).toEqual([true, true]);

      await page.evaluate(() => window.__fakeHost.emit('window://covered', false));
      await page.waitForTimeout(500);
      const moved = (await glowTimes()).map((glow, index) => glow.time - covered[index].time);
      for (const step of moved) {
        expect(step).toBeGreaterThan(150);
        expect(step).toBeLessThan(1000); // not the time it spent covered as well
      }
    });
  });
});

describe('a recording before the pack is installed', () => {
  test('a click on its card says in the banner what it needs and the banner draws the eye, each time; nothing is added', async () => {
    await withHost(MISSING, async (page) => {
      // The ring starts in an effect after the hint is drawn, and runs once the engine has started it.
      const attention = () =>
        page.locator('.assetsBanner').evaluate((el) => el.getAnimations().filter((animation) => animation.playState === 'running').length);
      expect(await page.locator('.assetsBannerHint').count()).toBe(0);
      await page.locator('.soundCard', { hasText: '溪流' }).click();
      expect(await page.locator('.assetsBannerHint').textContent()).toBe('下载音频资源后才能播放“溪流”');
      await expect.poll(attention).toBe(1);
      await page.waitForFunction(() => document.querySelector('.assetsBanner')!.getAnimations().length === 0);
      await page.locator('.soundCard', { hasText: '海浪' }).click();
      expect(await page.locator('.assetsBannerHint').textContent()).toBe('下载音频资源后才能播放“海浪”');
      await expect.poll(attention).toBe(1);
      expect(await page.locator('.mixerTrack').count()).toBe(0);
      expect(await page.locator('.soundCardActive').count()).toBe(0);

      await page.locator('.assetsBannerButton').click();
      expect(await page.locator('.assetsBannerHint').textContent()).toBe('下载完成后即可播放“海浪”');
      // Synthesised sounds need no pack.
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      await page.locator('.soundCard', { hasText: '白噪声' }).click();
      await page.waitForSelector('.mixerTrack');
    });
  });
});

describe('the window’s keys and the master volume with the host', () => {
  test('Ctrl+Q asks the host to quit and Ctrl+W to close the window, from a text field too', async () => {
    await withHost({ soundsStatus: { installed: true, sounds_dir: '/data/sounds' } }, async (page) => {
      await page.keyboard.press('Control+q');
      await page.locator('.sleepTimerInput').focus();
      await page.keyboard.press('Control+w');
      await page.keyboard.press('Control+Shift+w');
      await page.waitForTimeout(100);
      const commands = await page.evaluate(() => window.__fakeHost.sent.filter((m) => m.kind === 'invoke').map((m) => m.cmd));
      expect(commands).toEqual(['sounds_status', 'quit', 'close_window']);
      expect(await page.locator('.sleepTimerInput').inputValue()).toBe('60');
    });
  });

  test('the window’s menu offers 关闭窗口 and 退出 with their keys, by pointer and by keyboard; Esc closes it', async () => {
    await withHost({ soundsStatus: { installed: true, sounds_dir: '/data/sounds' } }, async (page) => {
      const invoked = () => page.evaluate(() => window.__fakeHost.sent.filter((m) => m.kind === 'invoke' && m.cmd !== 'sounds_status').map((m) => m.cmd));
      const button = page.locator('.windowMenuButton');
      expect([await button.getAttribute('title'), await button.getAttribute('aria-expanded')]).toEqual(['菜单', 'false']);
      await button.click();
      const items = page.locator('[role="menu"] [role="menuitem"]');
      expect(await items.allTextContents()).toEqual(['播放/暂停空格', '关闭窗口Ctrl+W', '退出Ctrl+Q']);
      expect(await items.evaluateAll((els) => els.map((el) => [el.getAttribute('aria-keyshortcuts'), el.getAttribute('aria-disabled')]))).toEqual([
        ['Space', 'true'], ['Control+W', null], ['Control+Q', null],
      ]);
      // The whole menu is in sight, inside the window.
      const box = (await page.locator('.windowMenuList').boundingBox())!;
      expect(box.x >= 0 && box.x + box.width <= 1200 && box.y >= 0).toBe(true);
      await items.filter({ hasText: '退出' }).click();
      expect(await page.locator('[role="menu"]').count()).toBe(0);
      expect(await invoked()).toEqual(['quit']);

      // By keyboard: the first item that does something takes the focus; arrows move; Esc closes.
      await button.focus();
      await page.keyboard.press('Enter');
      expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('关闭窗口Ctrl+W');
      await page.keyboard.press('Escape');
      expect([await page.locator('[role="menu"]').count(), await page.evaluate(() => document.activeElement?.className)]).toEqual([0, 'windowMenuButton']);
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('退出Ctrl+Q');
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('Enter');
      expect(await invoked()).toEqual(['quit', 'close_window']);

      // A click elsewhere closes it and does nothing else.
      await button.click();
      await page.locator('.categoryTitleText').click();
      expect(await page.locator('[role="menu"]').count()).toBe(0);
      expect(await invoked()).toEqual(['quit', 'close_window']);
    });
  });

  test('the tray’s mute shows in the window, and the window’s mute reaches the tray', async () => {
    await withHost({ soundsStatus: { installed: true, sounds_dir: '/data/sounds' } }, async (page) => {
      const volumesSent = () => page.evaluate(() => window.__fakeHost.sent.filter((m) => m.event === 'ui://volume').map((m) => m.payload));
      await page.evaluate(() => window.__fakeHost.emit('tray://set_volume', 0));
      await page.waitForSelector('.masterVolumeMuted');
      expect(await page.locator('.masterVolumeValue').textContent()).toBe('静音');
      await page.locator('.masterMute').click();
      expect(await page.locator('.masterVolumeValue').textContent()).toBe('60%');
      await page.locator('.masterMute').click();
      expect(await volumesSent()).toEqual([0.6, 0, 0.6, 0]);
    });
  });
});

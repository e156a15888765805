// The look where the look is the behaviour: column widths at the responsive edges,
// the slider's hard-edged fill measured on screenshots, the dialog's width, disabled
// and hover states, reduced motion, touch, focus rings and the bundled typeface.
import { beforeAll, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { stateDocument } from './viewsFixtures/openApp';
import { useBuiltApp } from './viewsFixtures/builtApp';

/** Screenshots for a person to look at; the folder is not committed. */
const SHOTS_DIR = fileURLToPath(new URL('../../test-results/', import.meta.url));

const withApp = useBuiltApp();

beforeAll(() => {
  mkdirSync(SHOTS_DIR, { recursive: true });
});

const box = async (page: Page, selector: string) => {
  const rect = await page.locator(selector).first().boundingBox();
  if (!rect) throw new Error(`${selector} is not drawn`);
  return rect;
};

/** The grid area a column is given: the sound grid's scroll box reaches into the gaps beside it. */
const column = async (page: Page, selector: string) => {
  const rect = await box(page, selector);
  const [left, right] = await page
    .locator(selector)
    .evaluate((el) => [getComputedStyle(el).marginLeft, getComputedStyle(el).marginRight].map(parseFloat));
  return { ...rect, x: rect.x - left, width: rect.width + left + right };
};

const style = (page: Page, selector: string, property: string) =>
  page.locator(selector).first().evaluate((el, name) => getComputedStyle(el).getPropertyValue(name), property);

/** The RGBA pixels of a screenshot, decoded by the page. */
const pixelsOf = (page: Page, png: Buffer) =>
  page.evaluate(async (base64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d')!;
    context.drawImage(image, 0, 0);
    return { width: image.width, height: image.height, data: Array.from(context.getImageData(0, 0, image.width, image.height).data) };
  }, png.toString('base64'));

const BUSY_STATE = stateDocument(
  [
    { trackId: 't1', soundId: 'noise_white', volume: 0.35 },
    { trackId: 't2', soundId: 'noise_pink', volume: 0 },
    { trackId: 't3', soundId: 'nature_river', volume: 0.18000000715255737 },
    { trackId: 't4', soundId: 'tone_528', volume: 0.8 },
    { trackId: 't5', soundId: 'nature_waves', volume: 0.5 },
    { trackId: 't6', soundId: 'nature_wind', volume: 0.25 },
  ],
  [
    { id: 'p1', name: '一个很长很长很长很长很长很长很长的预设名字', tracks: [{ soundId: 'noise_white', volume: 0.3 }], createdAt: 1, updatedAt: 2 },
    { id: 'p2', name: '午后', tracks: [{ soundId: 'noise_pink', volume: 0.3 }], createdAt: 1, updatedAt: 1 },
  ],
);

describe('responsive columns', () => {
  test.each([
    [961, { padding: 16, sidebar: 200, panel: 300, gap: 18 }],
    [960, { padding: 12, sidebar: 180, panel: 280, gap: 14 }],
  ])('at %i px: three columns of fixed, remaining and fixed width', async (width, expected) => {
    await withApp({ width, height: 700, storedState: BUSY_STATE }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.screenshot({ path: `${SHOTS_DIR}views-${width}.png` });
      const sidebar = await box(page, '.categorySidebar');
      const grid = await column(page, '.soundGridContainer');
      const panel = await box(page, '.mixerPanel');
      expect([sidebar.x, sidebar.width]).toEqual([expected.padding, expected.sidebar]);
      expect(grid.x).toBe(expected.padding + expected.sidebar + expected.gap);
      expect(grid.width).toBe(width - 2 * expected.padding - expected.sidebar - expected.panel - 2 * expected.gap);
      expect([panel.x + panel.width, panel.width]).toEqual([width - expected.padding, expected.panel]);
      // Every column ends inside the window: the window itself never scrolls.
      for (const column of [sidebar, grid, panel]) expect(column.y + column.height).toBeLessThanOrEqual(700 - expected.padding);
      expect(await page.evaluate(() => document.documentElement.scrollHeight)).toBe(700);
    });
  });

  test('at 720 px: one column, the categories a strip on top, the grid, the panel at the bottom', async () => {
    await withApp({ width: 720, height: 700, storedState: BUSY_STATE }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.screenshot({ path: `${SHOTS_DIR}views-720.png` });
      const columns = [await box(page, '.categorySidebar'), await column(page, '.soundGridContainer'), await box(page, '.mixerPanel')];
      for (const column of columns) expect([column.x, column.width]).toEqual([10, 700]);
      expect(columns[0].y + columns[0].height).toBeLessThanOrEqual(columns[1].y);
      expect(columns[1].y + columns[1].height).toBeLessThanOrEqual(columns[2].y);
      expect(columns[2].y + columns[2].height).toBeLessThanOrEqual(690);
      const buttonMiddles = await page.locator('.categoryButton').evaluateAll((els) =>
        els.map((el) => {
          const rect = el.getBoundingClientRect();
          return rect.top + rect.height / 2;
        }),
      );
      expect(new Set(buttonMiddles).size).toBe(1);
      expect(await style(page, '.categorySidebar', 'overflow-x')).toBe('auto');
      // Stacked, the panel scrolls inside and its track rows keep their height.
      const rows = await page.locator('.mixerTrack').evaluateAll((els) => els.map((el) => el.getBoundingClientRect().height));
      expect(Math.min(...rows)).toBeGreaterThan(20);
      expect(await page.evaluate(() => document.documentElement.scrollHeight)).toBe(700);
    });
  });

  test('at 420 px: the grid shows exactly two cards per row', async () => {
    await withApp({ width: 420, height: 700, storedState: BUSY_STATE }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.screenshot({ path: `${SHOTS_DIR}views-420.png` });
      const cards = await page.locator('.soundCard').evaluateAll((els) => els.slice(0, 3).map((el) => el.getBoundingClientRect().toJSON()));
      expect(cards[0].top).toBe(cards[1].top);
      expect(cards[2].top).toBeGreaterThan(cards[0].top);
      expect(cards[2].left).toBe(cards[0].left);
      expect(cards[0].width).toBe(cards[1].width);
      expect((await style(page, '.soundGrid', 'grid-template-columns')).split(' ')).toHaveLength(2);
      expect((await style(page, '.sleepTimerControls', 'grid-template-columns')).split(' ')).toHaveLength(1);
    });
  });
});

describe('the first window, 800 × 600', () => {
  /** Elements whose content scrolls inside them now. */
  const scrolling = (page: Page) =>
    page.evaluate(() =>
      [...document.querySelectorAll('*')]
        .filter((el) => /(auto|scroll)/.test(getComputedStyle(el).overflowY) && el.scrollHeight > el.clientHeight + 1)
        .map((el) => el.className),
    );
  const inSight = (page: Page, selector: string) =>
    page.locator(selector).evaluateAll((els) =>
      els.map((el) => {
        const r = el.getBoundingClientRect();
        const panel = el.closest('.mixerPanel')?.getBoundingClientRect() ?? { top: 0, bottom: innerHeight };
        return r.top >= Math.max(0, panel.top) && r.bottom <= Math.min(innerHeight, panel.bottom);
      }),
    );
  const MISSING = { soundsStatus: { installed: false, sounds_dir: '/data/sounds' } };

  test('a first start shows the whole sleep timer, its refusal next to its field, and scrolls nowhere', async () => {
    await withApp({ width: 800, height: 600, host: MISSING }, async (page) => {
      await page.waitForSelector('.assetsBanner');
      expect(await scrolling(page)).toEqual([]);
      expect(await inSight(page, '.sleepTimerControls > *, .presetEmpty, .categoryButton')).not.toContain(false);
      await page.locator('.sleepTimerInput').fill('0');
      expect(await inSight(page, '.sleepTimerHint')).toEqual([true]);
    });
  });

  test('after a failed download, the panel alone scrolls and every category is in sight', async () => {
    await withApp({ width: 800, height: 600, host: MISSING }, async (page) => {
      await page.locator('.assetsBannerButton').click();
      await page.evaluate(() => window.__fakeHost.finishInstall('下载失败: HTTP 404'));
      await page.waitForSelector('.assetsBannerError');
      expect(await scrolling(page)).toEqual(['mixerPanel']);
      expect(await inSight(page, '.categoryButton')).not.toContain(false);
    });
  });

  test("a deleted preset's line shows a short name whole beside its undo", async () => {
    await withApp({ width: 800, height: 600, storedState: BUSY_STATE }, async (page) => {
      await page.locator('button[aria-label="删除预设 午后"]').click();
      const text = page.locator('.presetDeletedText');
      expect(await text.textContent()).toBe('已删除预设 午后');
      expect(await text.evaluate((el) => el.scrollWidth <= el.clientWidth)).toBe(true);
    });
  });

  test('a mix of many tracks scrolls in one place, the panel, which reaches every control', async () => {
    const tracks = ['noise_white', 'noise_pink', 'noise_brown', 'tone_432', 'nature_river', 'nature_waves'];
    const state = stateDocument(tracks.map((soundId, index) => ({ trackId: `t${index}`, soundId, volume: 0.3 })));
    await withApp({ width: 800, height: 600, storedState: state }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      expect(await scrolling(page)).toEqual(['mixerPanel']);
      await page.locator('.sleepTimerStartButton').scrollIntoViewIfNeeded();
      expect(await inSight(page, '.sleepTimerStartButton')).toEqual([true]);
    });
  });
});

describe('volume slider', () => {
  const TEAL = [45, 212, 191];
  const GREY = [42, 51, 66];

  /** The colours along the middle row of a slider, as drawn on screen. */
  async function sliderRow(page: Page, index: number): Promise<number[][]> {
    const rect = await page.locator('.mixerTrack .volumeSlider').nth(index).boundingBox();
    if (!rect) throw new Error('slider not drawn');
    const { width, height, data } = await pixelsOf(page, await page.screenshot({ clip: rect }));
    const middle = Math.floor(height / 2) * width * 4;
    const row: number[][] = [];
    for (let x = 0; x < width; x++) row.push(data.slice(middle + x * 4, middle + x * 4 + 3));
    return row;
  }

  const near = (pixel: number[], colour: number[]) => pixel.every((value, i) => Math.abs(value - colour[i]) <= 6);
  const classify = (pixel: number[]) => (near(pixel, TEAL) ? 'teal' : near(pixel, GREY) ? 'grey' : 'other');

  test('at 0.35 the track is teal for the left 35 % and grey after, with a hard edge; at 0 it is grey', async () => {
    await withApp({ storedState: BUSY_STATE }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      const atThirtyFive = await sliderRow(page, 0);
      const width = atThirtyFive.length;
      const edge = width * 0.35;
      // Left of the thumb and its glow teal, right of them grey (the rounded ends aside).
      const thumbCentre = 0.35 * (width - 16) + 8;
      for (let x = 4; x < width - 4; x++) {
        if (Math.abs(x - thumbCentre) < 22) continue;
        expect(classify(atThirtyFive[x]), `x=${x}`).toBe(x < edge ? 'teal' : 'grey');
      }
      const atZero = await sliderRow(page, 1);
      for (let x = 30; x < width - 4; x++) expect(classify(atZero[x]), `x=${x}`).toBe('grey');

      // With the thumbs out of the way the edge itself shows: no blended pixels between.
      await page.addStyleTag({ content: '.volumeSlider::-webkit-slider-thumb { opacity: 0; box-shadow: none; }' });
      await page.waitForTimeout(300);
      const bare = (await sliderRow(page, 0)).slice(4, width - 4).map(classify);
      const firstGrey = bare.indexOf('grey') + 4;
      expect(bare.filter((kind) => kind === 'other').length).toBeLessThanOrEqual(1);
      expect(bare.slice(0, firstGrey - 4).every((kind) => kind !== 'grey')).toBe(true);
      expect(Math.abs(firstGrey - edge)).toBeLessThanOrEqual(1);
      expect((await sliderRow(page, 1)).slice(4, width - 4).map(classify).every((kind) => kind === 'grey')).toBe(true);
    });
  });

  test('the master volume’s slider lines up with the tracks’ sliders, and its button with their remove buttons', async () => {
    await withApp({ storedState: BUSY_STATE }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      const master = await box(page, '.masterVolume .volumeSlider');
      const track = await box(page, '.mixerTrack .volumeSlider');
      expect([master.x, master.width, master.height]).toEqual([track.x, track.width, track.height]);
      const [mute, remove] = [await box(page, '.masterMute'), await box(page, '.mixerTrackRemove')];
      expect([mute.x, mute.width]).toEqual([remove.x, remove.width]);
    });
  });
});

describe('save dialog', () => {
  test.each([
    [1200, 420],
    [300, 300 - 2 * 16],
  ])('in a %i px window the dialog is %i px wide and centred', async (width, dialogWidth) => {
    await withApp({ width, height: 700, storedState: BUSY_STATE }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.locator('.mixerSectionAction').click();
      const panel = await box(page, '.dialogPanel');
      expect(panel.width).toBe(dialogWidth);
      expect(panel.x).toBe((width - dialogWidth) / 2);
      const overlay = await box(page, '.dialogOverlay');
      expect(overlay).toEqual({ x: 0, y: 0, width, height: 700 });
      expect(await style(page, '.dialogOverlay', 'background-color')).toBe('rgba(0, 0, 0, 0.55)');
    });
  });
});

describe('states', () => {
  /** The transform after the pointer has rested on the element. */
  async function transformOnHover(page: Page, selector: string) {
    await page.locator(selector).first().hover({ force: true });
    await page.waitForTimeout(400);
    return style(page, selector, 'transform');
  }

  test('disabled buttons are dimmed and do not lift; enabled ones lift by 1 px', async () => {
    await withApp({}, async (page) => {
      expect(await transformOnHover(page, '.mixerSectionAction')).toBe('none');
      expect(await style(page, '.mixerSectionAction', 'opacity')).toBe('0.55');
      await page.locator('.sleepTimerInput').fill('');
      expect(await transformOnHover(page, '.sleepTimerStartButton')).toBe('none');
      expect(await style(page, '.sleepTimerStartButton', 'opacity')).toBe('0.55');
      await page.locator('.sleepTimerInput').fill('5');
      expect(await transformOnHover(page, '.sleepTimerStartButton')).toBe('matrix(1, 0, 0, 1, 0, -1)');
    });
    await withApp({ storedState: BUSY_STATE }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.locator('.mixerSectionAction').click();
      await page.locator('.dialogInput').fill(' ');
      expect(await transformOnHover(page, '.dialogButtonPrimary')).toBe('none');
      expect(await style(page, '.dialogButtonPrimary', 'opacity')).toBe('0.55');
    });
    await withApp({ host: { soundsStatus: { installed: false, sounds_dir: null } } }, async (page) => {
      await page.locator('.assetsBannerButton').click();
      // Every byte in, the pack is being unpacked: "正在安装…" cannot be pressed.
      await page.evaluate(() =>
        window.__fakeHost.emit('sounds://download_progress', { downloaded_bytes: 10, total_bytes: 10, bytes_per_sec: 0, done: true }),
      );
      await page.waitForFunction(() => document.querySelector('.assetsBannerButton')?.textContent === '正在安装…');
      expect(await transformOnHover(page, '.assetsBannerButton')).toBe('none');
      expect(await style(page, '.assetsBannerButton', 'opacity')).toBe('0.6');
    });
  });

  test('a lit card lifts on hover with the hover border colour and keeps its 2 px border and background', async () => {
    await withApp({ storedState: BUSY_STATE }, async (page) => {
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      const card = '.soundCardActive';
      expect(await transformOnHover(page, card)).not.toBe('none');
      expect(await style(page, card, 'border-top-width')).toBe('2px');
      expect(await style(page, card, 'border-top-color')).toBe('rgb(57, 72, 95)');
      expect(await style(page, card, 'background-image')).toContain('rgba(45, 212, 191, 0.1)');
    });
  });

  test('long names are cut with an ellipsis on one line in the panel', async () => {
    await withApp({ storedState: BUSY_STATE }, async (page) => {
      await page.waitForSelector('.presetName');
      const name = page.locator('.presetName').first();
      expect(await name.evaluate((el) => [el.scrollWidth > el.clientWidth, getComputedStyle(el).textOverflow, getComputedStyle(el).whiteSpace])).toEqual([
        true, 'ellipsis', 'nowrap',
      ]);
      expect(await style(page, '.mixerTrackName', 'text-overflow')).toBe('ellipsis');
    });
  });

  test('keyboard focus shows a ring', async () => {
    await withApp({}, async (page) => {
      await page.keyboard.press('Tab');
      // Buttons ease every property, the ring's width included.
      await page.waitForTimeout(400);
      const focused = await page.evaluate(() => {
        const el = document.activeElement as HTMLElement;
        const css = getComputedStyle(el);
        return [el.className, css.outlineStyle, css.outlineWidth];
      });
      expect(focused).toEqual(['categoryButton categoryButtonActive', 'solid', '2px']);
    });
  });

  test('the card the keys are on has a light ring clear of it; a card in the mix a teal border and no ring', async () => {
    await withApp({ storedState: stateDocument([{ trackId: 't1', soundId: 'noise_pink', volume: 0.3 }]) }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      const TEXT = [232, 237, 245];
      const TEAL = [45, 212, 191];
      /** The colours 4 px left of each card and on its left border, halfway down. */
      const edges = async () => {
        const cards: DOMRect[] = await page.locator('.soundCard').evaluateAll((els) => els.map((el) => el.getBoundingClientRect().toJSON()));
        const clip = { x: 0, y: Math.round(cards[0].y), width: 800, height: Math.round(cards[0].height) };
        const shot = await pixelsOf(page, await page.screenshot({ clip }));
        const at = (x: number) => {
          const offset = (Math.round(clip.height / 2) * shot.width + x) * 4;
          return shot.data.slice(offset, offset + 3);
        };
        return cards.map((card) => ({ ring: at(Math.round(card.x) - 4), border: at(Math.round(card.x)) }));
      };
      const near = (pixel: number[], colour: number[]) => pixel.every((value, i) => Math.abs(value - colour[i]) <= 12);
      await page.keyboard.press('Tab'); // from the selected tab to the first card, 白噪声
      await page.waitForTimeout(400);
      const [white, pink] = await edges();
      expect(near(white.ring, TEXT), `ring ${white.ring}`).toBe(true);
      expect(near(white.border, TEAL), `border ${white.border}`).toBe(false);
      expect(near(pink.ring, TEXT), `ring ${pink.ring}`).toBe(false);
      expect(near(pink.border, TEAL), `border ${pink.border}`).toBe(true);
      // On a card in the mix the keys show both.
      await page.keyboard.press('Tab');
      await page.waitForTimeout(400);
      const [, focusedPink] = await edges();
      expect([near(focusedPink.ring, TEXT), near(focusedPink.border, TEAL)]).toEqual([true, true]);
      await page.screenshot({ path: `${SHOTS_DIR}card-focus.png`, clip: await box(page, '.soundGrid') });
    });
  });
});

describe('motion', () => {
  const PLAYABLE = stateDocument([{ trackId: 't1', soundId: 'noise_white', volume: 0.35 }]);

  test('with reduced motion the grid does not fade and a playing card keeps a still glow', async () => {
    await withApp({ storedState: PLAYABLE, reducedMotion: 'reduce' }, async (page) => {
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      await page.locator('.playButton').click();
      await page.waitForSelector('.soundCardPlaying');
      expect(await style(page, '.soundGrid', 'animation-name')).toBe('none');
      expect(await style(page, '.soundCardPlaying', 'animation-name')).toBe('none');
      expect(await style(page, '.soundCardPlaying', 'box-shadow')).toContain('rgba(45, 212, 191, 0.22)');
    });
  });

  // Never by asking the whole document for its animations: WebKitGTK keeps every one it
  // hands out, the sidebar's transitions of each category switch among them.
  test('the glow is drawn about ten times a second, each time where the running animation would be, asking only the card', async () => {
    await withApp({ storedState: PLAYABLE }, async (page) => {
      await page.evaluate(() => {
        const whole = Document.prototype.getAnimations;
        (window as unknown as { wholeAsked: number }).wholeAsked = 0;
        Document.prototype.getAnimations = function (this: Document) {
          (window as unknown as { wholeAsked: number }).wholeAsked++;
          return whole.call(this);
        };
      });
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      await page.locator('.playButton').click();
      await page.waitForSelector('.soundCardPlaying');
      await page.waitForTimeout(300);
      const seen = await page.evaluate(async () => {
        const card = document.querySelector('.soundCardPlaying')!;
        const glow = () => card.getAnimations().find((a) => (a as CSSAnimation).animationName === 'breathing-glow')!;
        const started = performance.now();
        const first = Number(glow().currentTime);
        const times = new Set<number>();
        while (performance.now() - started < 1000) {
          times.add(Number(glow().currentTime));
          await new Promise((ok) => requestAnimationFrame(ok));
        }
        return {
          state: glow().playState,
          advanced: Number(glow().currentTime) - first,
          elapsed: performance.now() - started,
          frames: times.size,
          wholeAsked: (window as unknown as { wholeAsked: number }).wholeAsked,
        };
      });
      expect(seen.state).toBe('paused');
      expect(seen.wholeAsked).toBe(0);
      expect(seen.frames).toBeGreaterThanOrEqual(6);
      expect(seen.frames).toBeLessThanOrEqual(13);
      expect(Math.abs(seen.advanced - seen.elapsed)).toBeLessThan(250);
    });
  });

  test('a glow that stops is cut from its timeline and effect, so the engine can let it go', async () => {
    await withApp({ storedState: PLAYABLE }, async (page) => {
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      await page.locator('.playButton').click();
      await page.waitForFunction(() =>
        document.querySelector('.soundCardPlaying')?.getAnimations().some((animation) => animation.playState === 'paused'),
      );
      await page.evaluate(() => {
        const glow = document.querySelector('.soundCardPlaying')!.getAnimations().find((a) => (a as CSSAnimation).animationName === 'breathing-glow');
        (window as unknown as { glow: Animation }).glow = glow!;
      });
      await page.locator('.playButton').click();
      // The card lets its glow go in an effect, which runs after the paint without the class.
      await page.waitForFunction(
        () => {
          const { timeline, effect } = (window as unknown as { glow: Animation }).glow;
          return timeline === null && effect === null;
        },
        undefined,
        { timeout: 5_000 },
      );
    });
  });

  // The glow's two states as the card's own shadow would draw them.
  test.each([
    ['at rest', 0, '0 0 8px 2px var(--primary-color-glow), 0 0 0 2px var(--primary-color)'],
    ['at its brightest', 1000, '0 0 20px 6px var(--primary-color-glow), 0 0 0 2px var(--primary-color-light)'],
  ])('the breathing glow %s looks as the shadow that defines it', async (_state, time, shadow) => {
    await withApp({ storedState: PLAYABLE }, async (page) => {
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      await page.locator('.playButton').click();
      await page.waitForSelector('.soundCardPlaying');
      await page.waitForTimeout(400);
      const card = await box(page, '.soundCardPlaying');
      const clip = { x: card.x - 30, y: card.y - 30, width: card.width + 60, height: card.height + 60 };
      await page.evaluate((at) => {
        for (const animation of document.getAnimations() as CSSAnimation[]) {
          if (animation.animationName !== 'breathing-glow') continue;
          animation.pause();
          animation.currentTime = at;
        }
      }, time);
      const glowing = await page.screenshot({ clip });
      await page.addStyleTag({ content: `.soundGrid .soundCardPlaying { animation: none !important; box-shadow: ${shadow} !important; }` });
      const written = await page.screenshot({ clip });
      const [a, b] = [(await pixelsOf(page, glowing)).data, (await pixelsOf(page, written)).data];
      let differing = 0;
      for (let i = 0; i < a.length; i += 4) {
        if (Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2])) > 3) differing++;
      }
      expect(differing).toBeLessThanOrEqual(Math.ceil(clip.width * clip.height * 0.01));
    });
  });

  test.each([
    ['in the mix, paused', '0 4px 16px var(--primary-color-glow), 0 0 0 1px var(--primary-color)'],
    ['glowing, at rest', '0 0 8px 2px var(--primary-color-glow), 0 0 0 2px var(--primary-color)'],
    ['glowing, at its brightest', '0 0 20px 6px var(--primary-color-glow), 0 0 0 2px var(--primary-color-light)'],
  ])('a card’s shadow at the grid’s sides (%s) fades out whole, with no edge where a box cuts it', async (_, shadow) => {
    const state = stateDocument([
      { trackId: 't1', soundId: 'noise_white', volume: 0.35 },
      { trackId: 't2', soundId: 'noise_pink', volume: 0.35 },
    ]);
    // The program's window at its first size: two cards a row, white on the left, pink on the right.
    await withApp({ width: 800, height: 600, storedState: state }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      await page.locator('.categoryButton', { hasText: '噪声' }).click();
      await page.mouse.move(400, 590);
      await page.addStyleTag({ content: `.soundGrid .soundCardActive { animation: none !important; box-shadow: ${shadow} !important; }` });
      await page.waitForTimeout(600);
      const [white, pink] = await page.locator('.soundCardActive').evaluateAll((els) => els.map((el) => el.getBoundingClientRect().toJSON()));
      const shot = await pixelsOf(page, await page.screenshot());
      const green = (x: number, y: number) => shot.data[(Math.round(y) * shot.width + Math.round(x)) * 4 + 1];
      // From 3 px outside a card's edge to 21 px out: left of the left card, right of and above
      // the right one. A shadow fades into the background (the line's floor) by a level or two;
      // one cut off by a box drops into it.
      const lines = {
        left: Array.from({ length: 19 }, (_, i) => green(white.left - 3 - i, white.top + white.height / 2)),
        right: Array.from({ length: 19 }, (_, i) => green(pink.right + 2 + i, pink.top + pink.height / 2)),
        above: Array.from({ length: 19 }, (_, i) => green(pink.left + pink.width / 2, pink.top - 3 - i)),
      };
      for (const [side, line] of Object.entries(lines)) {
        const floor = line.indexOf(Math.min(...line));
        expect(floor === 0 ? 0 : line[floor - 1] - line[floor], `${side}: ${line.join(' ')}`).toBeLessThanOrEqual(2);
      }
    });
  });

  test('on a touch screen a tapped card does not lift', async () => {
    await withApp({ touch: true, width: 420, height: 800 }, async (page) => {
      expect(await page.evaluate(() => matchMedia('(hover: none) and (pointer: coarse)').matches)).toBe(true);
      await page.locator('.categoryButton', { hasText: '噪声' }).tap();
      const card = page.locator('.soundCard').first();
      await card.tap();
      await page.waitForSelector('.soundCardPlaying');
      await page.waitForTimeout(400);
      expect(await card.evaluate((el) => el.matches(':hover'))).toBe(true);
      expect(await card.evaluate((el) => getComputedStyle(el).transform)).toBe('none');
    });
  });
});

describe('typeface', () => {
  test('Inter in its four weights comes from the bundle; nothing is fetched from elsewhere', async () => {
    await withApp({ storedState: BUSY_STATE }, async (page) => {
      await page.waitForSelector('.mixerTrack');
      const fonts = await page.evaluate(async () => {
        await document.fonts.ready;
        return [...document.fonts].filter((face) => face.family.replace(/"/g, '') === 'Inter' && face.status === 'loaded').map((face) => face.weight);
      });
      expect(fonts.sort()).toEqual(['400', '500', '600', '700']);
      const foreign = await page.evaluate(() =>
        performance.getEntriesByType('resource').map((entry) => entry.name).filter((name) => !name.startsWith(location.origin)),
      );
      expect(foreign).toEqual([]);
      expect(await style(page, 'body', 'font-family')).toMatch(/^Inter, system-ui, -apple-system, .*WenQuanYi Micro Hei.*sans-serif$/);
    });
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultPresetName, UNDO_MS } from '../../src/controller';
import { TRAY_LOAD_PRESET, UI_MIX_PRESET, UI_PRESETS } from '../../src/host/trayContract';
import { settle, soundIds, startController, type Harness } from './support/harness';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2024, 0, 2, 3, 4, 5));
});
afterEach(() => vi.useRealTimers());

async function withMix(...sounds: string[]): Promise<Harness> {
  const h = await startController();
  for (const sound of [...sounds].reverse()) await h.controller.addSound(sound);
  await vi.advanceTimersByTimeAsync(2000);
  return h;
}

function stored(h: Harness): { presets: { name: string; updatedAt: number }[] } {
  return h.host.file.state as { presets: { name: string; updatedAt: number }[] };
}

function presetSends(h: Harness, since = 0) {
  return h.host.sentOf(UI_PRESETS).filter((s) => s.at >= since);
}

describe('saving', () => {
  it('does nothing with an empty mix', async () => {
    const h = await withMix();
    const sends = h.host.sent.length;
    h.controller.savePreset('Empty');
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.controller.getState().presets).toEqual([]);
    expect(h.host.sent).toHaveLength(sends);
  });

  it('trims names, allows twins, and names a blank preset after the time', async () => {
    const h = await withMix('noise_white', 'tone_432');
    h.controller.updateVolume(h.controller.getState().tracks[0].trackId, 0.5);
    h.controller.savePreset('  Focus  ');
    h.controller.savePreset('Focus');
    h.controller.savePreset('   ');
    const presets = h.controller.getState().presets;
    expect(presets.map((p) => p.name)).toEqual([defaultPresetName(new Date()), 'Focus', 'Focus']);
    expect(new Set(presets.map((p) => p.id)).size).toBe(3);
    expect(presets[2]).toMatchObject({
      tracks: [
        { soundId: 'noise_white', volume: 0.5 },
        { soundId: 'tone_432', volume: Math.fround(0.08) },
      ],
      createdAt: Date.now(),
      updatedAt: Date.now(),
    });
  });

  it('sends the list directly and on the schedule; a newer list cancels the outstanding repeats', async () => {
    const h = await withMix('noise_white');
    const start = Date.now();
    h.controller.savePreset('A');
    await vi.advanceTimersByTimeAsync(500);
    h.controller.savePreset('B');
    await vi.advanceTimersByTimeAsync(2000);
    const sends = presetSends(h, start).map((s) => [s.at - start, (s.payload as { presets: { name: string }[] }).presets.map((p) => p.name)]);
    expect(sends).toEqual([
      [0, ['A']],
      [0, ['A']],
      [300, ['A']],
      [500, ['B', 'A']],
      [500, ['B', 'A']],
      [800, ['B', 'A']],
      [1300, ['B', 'A']],
      [2300, ['B', 'A']],
    ]);
  });
});

describe('loading', () => {
  it('keeps the order the presets were made in, gives the loaded one the time of its use, and marks it for the tray', async () => {
    const h = await withMix('noise_white');
    h.controller.savePreset('A');
    vi.advanceTimersByTime(1000);
    h.controller.savePreset('B');
    await vi.advanceTimersByTimeAsync(1000);
    const [b, a] = h.controller.getState().presets;
    const start = Date.now();
    await h.controller.loadPreset(a.id);
    await vi.advanceTimersByTimeAsync(2000);
    const presets = h.controller.getState().presets;
    expect(presets.map((p) => p.name)).toEqual(['B', 'A']);
    expect(presets[1].updatedAt).toBe(start);
    expect(presets[1].updatedAt).toBeGreaterThan(b.updatedAt);
    expect(stored(h).presets.map((p) => p.name)).toEqual(['B', 'A']);
    const sends = presetSends(h, start).map((s) => [s.at - start, (s.payload as { selectedId: string | null }).selectedId]);
    // Every list marks the preset the mix now is, the one sent as the mark changed too.
    expect(sends).toEqual([
      [0, a.id],
      [0, a.id],
      [0, a.id],
      [300, a.id],
      [800, a.id],
      [1800, a.id],
    ]);
  });

  it('starts playback while paused and gives new track ids each time', async () => {
    const h = await withMix('noise_white', 'tone_432');
    h.controller.savePreset('Two');
    await h.controller.setMixPlaying(false);
    const id = h.controller.getState().presets[0].id;
    await h.controller.loadPreset(id);
    const first = h.controller.getState().tracks.map((t) => t.trackId);
    expect(h.controller.getState().playing).toBe(true);
    await h.controller.loadPreset(id);
    const second = h.controller.getState().tracks.map((t) => t.trackId);
    expect(soundIds(h)).toEqual(['noise_white', 'tone_432']);
    expect(second.filter((t) => first.includes(t))).toEqual([]);
    // The primed engine is replaced by one holding exactly the preset's tracks.
    expect([...h.engine().tracks.keys()]).toEqual(second);
    expect(h.engine().contextRunning).toBe(true);
  });

  it('primes an engine that never played with the preset', async () => {
    const h = await startController({
      file: { state: { version: 1, globalVolume: 0.6, mix: [], presets: [{ id: 'p', name: 'P', tracks: [{ soundId: 'noise_brown', volume: 1.5 }], createdAt: 1, updatedAt: 1 }] } },
    });
    await h.controller.loadPreset('p');
    expect(h.engines).toHaveLength(1);
    expect(h.controller.getState().tracks[0]).toMatchObject({ soundId: 'noise_brown', name: '棕噪声', volume: 1 });
    expect(h.controller.getState().playing).toBe(true);
  });

  it('leaves the mix playing as it is for a preset with no known sound, and the tray names it as one with none', async () => {
    const h = await startController({
      file: { state: { version: 1, globalVolume: 0.6, mix: [], presets: [{ id: 'p', name: 'P', tracks: [{ soundId: 'gone', volume: 0.5 }], createdAt: 1, updatedAt: 1 }] } },
    });
    await h.controller.addSound('noise_white');
    await h.controller.loadPreset('p');
    h.host.fire(TRAY_LOAD_PRESET, 'p');
    await vi.advanceTimersByTimeAsync(100);
    expect(soundIds(h)).toEqual(['noise_white']);
    expect(h.controller.getState().playing).toBe(true);
    expect(h.controller.getState().selectedPresetId).toBeNull();
    const last = presetSends(h).at(-1)?.payload as { presets: { name: string }[] };
    expect(last.presets.map((p) => p.name)).toEqual(['P（没有声音）']);
  });

  it('stops quietly when a sound of the preset cannot load', async () => {
    const h = await withMix('nature_river', 'noise_white');
    h.controller.savePreset('Both');
    await h.controller.setMixPlaying(false);
    h.rules.failing.add('nature_river');
    const start = Date.now();
    const id = h.controller.getState().presets[0].id;
    await expect(h.controller.loadPreset(id)).resolves.toBeUndefined();
    expect(soundIds(h)).toEqual(['nature_river', 'noise_white']);
    expect(h.controller.getState().playing).toBe(false);
    // The tray marks the preset as the window does.
    expect(h.controller.getState().selectedPresetId).toBe(id);
    expect(presetSends(h, start).map((s) => (s.payload as { selectedId: unknown }).selectedId)).toContain(id);
  });

  it.each(['', 'missing-id', 42, null])('the tray asking for %j loads nothing', async (payload) => {
    const h = await withMix('noise_white');
    const before = h.controller.getState();
    h.host.fire(TRAY_LOAD_PRESET, payload);
    await vi.advanceTimersByTimeAsync(100);
    expect(h.controller.getState()).toBe(before);
  });

  it('the tray loads a preset by id', async () => {
    const h = await withMix('noise_white');
    h.controller.savePreset('One');
    h.controller.clearMix();
    h.host.fire(TRAY_LOAD_PRESET, h.controller.getState().presets[0].id);
    await vi.advanceTimersByTimeAsync(100);
    expect(soundIds(h)).toEqual(['noise_white']);
    expect(h.controller.getState().playing).toBe(true);
  });
});

describe('the order of the list', () => {
  it('is the order of making, the newest first, whatever order a store of an earlier version kept', async () => {
    const made = (id: string, createdAt: number, updatedAt: number) => ({
      id, name: id, tracks: [{ soundId: 'noise_white', volume: 0.5 }], createdAt, updatedAt,
    });
    const h = await startController({
      file: { state: { version: 1, globalVolume: 0.6, mix: [], presets: [made('used', 1, 9), made('new', 3, 3), made('twin-a', 2, 2), made('twin-b', 2, 2)] } },
    });
    const order = ['new', 'twin-a', 'twin-b', 'used'];
    expect(h.controller.getState().presets.map((p) => p.id)).toEqual(order);
    await h.controller.loadPreset('used');
    await h.controller.loadPreset('twin-b');
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.controller.getState().presets.map((p) => p.id)).toEqual(order);
    const last = presetSends(h).at(-1)?.payload as { presets: { id: string }[] };
    expect(last.presets.map((p) => p.id)).toEqual(order);
  });
});

describe('deleting', () => {
  it('removes only the preset and leaves the mix playing', async () => {
    const h = await withMix('noise_white');
    h.controller.savePreset('A');
    h.controller.savePreset('B');
    const [b, a] = h.controller.getState().presets;
    await h.controller.loadPreset(b.id);
    const tracks = h.controller.getState().tracks;
    h.controller.deletePreset(b.id);
    await settle();
    expect(h.controller.getState().presets.map((p) => p.id)).toEqual([a.id]);
    expect(h.controller.getState().tracks).toBe(tracks);
    expect(h.controller.getState().playing).toBe(true);
    const last = h.host.sentOf(UI_PRESETS).at(-1)!;
    expect(last.payload).toEqual({ presets: [{ id: a.id, name: 'A' }], selectedId: null });
  });

  it('ignores an unknown id', async () => {
    const h = await withMix('noise_white');
    h.controller.savePreset('A');
    const presets = h.controller.getState().presets;
    h.controller.deletePreset('nope');
    expect(h.controller.getState().presets).toBe(presets);
  });

  it('can be undone for a while: each deleted preset comes back where it stood, stored and sent again', async () => {
    const h = await withMix('noise_white');
    for (const name of ['A', 'B', 'C']) h.controller.savePreset(name);
    const [c, b, a] = h.controller.getState().presets;
    h.controller.deletePreset(b.id);
    await vi.advanceTimersByTimeAsync(UNDO_MS / 2);
    h.controller.deletePreset(a.id);
    expect(h.controller.getState().deletedPresets).toEqual([
      { preset: b, index: 1 },
      { preset: a, index: 1 },
    ]);
    h.controller.undoDeletePreset(b.id);
    expect(h.controller.getState().presets).toEqual([c, b]);
    expect(h.host.sentOf(UI_PRESETS).at(-1)!.payload).toEqual({ presets: [c, b].map(({ id, name }) => ({ id, name })), selectedId: null });
    await vi.advanceTimersByTimeAsync(250);
    expect(stored(h).presets.map((p) => p.name)).toEqual(['C', 'B']);
    // A's own time runs out later than B's would have.
    await vi.advanceTimersByTimeAsync(UNDO_MS / 2);
    expect(h.controller.getState().deletedPresets.map((d) => d.preset.name)).toEqual(['A']);
    await vi.advanceTimersByTimeAsync(UNDO_MS / 2);
    expect(h.controller.getState().deletedPresets).toEqual([]);
    h.controller.undoDeletePreset(a.id);
    expect(h.controller.getState().presets.map((p) => p.name)).toEqual(['C', 'B']);
  });
});

describe('the preset loaded last', () => {
  it('is marked whether the window or the tray loaded it, and stays marked through later saves', async () => {
    const h = await withMix('noise_white');
    h.controller.savePreset('A');
    h.controller.savePreset('B');
    const [b, a] = h.controller.getState().presets;
    expect(h.controller.getState().selectedPresetId).toBeNull();
    await h.controller.loadPreset(a.id);
    expect(h.controller.getState().selectedPresetId).toBe(a.id);
    h.host.fire(TRAY_LOAD_PRESET, b.id);
    await vi.advanceTimersByTimeAsync(100);
    expect(h.controller.getState().selectedPresetId).toBe(b.id);
    h.controller.savePreset('C');
    expect(h.controller.getState().selectedPresetId).toBe(b.id);
  });

  it('loses its mark in the window and the tray once the mix is no longer it, as the media title does', async () => {
    const h = await withMix('noise_white');
    h.controller.savePreset('A');
    const [a] = h.controller.getState().presets;
    const lastMark = () => (h.host.sentOf(UI_PRESETS).at(-1)!.payload as { selectedId: string | null }).selectedId;
    const lastMixPreset = () => h.host.sentOf(UI_MIX_PRESET).at(-1)!.payload;
    for (const change of [
      () => h.controller.addSound('tone_432'),
      () => h.controller.clearMix(),
      () => h.controller.updateVolume(h.controller.getState().tracks[0].trackId, 0.2),
    ]) {
      await h.controller.loadPreset(a.id);
      await vi.advanceTimersByTimeAsync(100);
      expect([h.controller.getState().selectedPresetId, lastMark(), lastMixPreset()]).toEqual([a.id, a.id, a.id]);
      await change();
      await vi.advanceTimersByTimeAsync(100);
      expect([h.controller.getState().selectedPresetId, lastMark(), lastMixPreset()]).toEqual([null, null, null]);
    }
  });
});

describe('replacing', () => {
  it('gives the preset the mix as it is now, keeping its id, name, creation and place in the list', async () => {
    const h = await withMix('noise_white');
    h.controller.savePreset('A');
    await vi.advanceTimersByTimeAsync(1000);
    h.controller.savePreset('B');
    const [, a] = h.controller.getState().presets;
    await h.controller.addSound('tone_432');
    await vi.advanceTimersByTimeAsync(1000);
    h.controller.replacePreset(a.id);
    const presets = h.controller.getState().presets;
    expect(presets.map((p) => p.name)).toEqual(['B', 'A']);
    expect(presets[1]).toEqual({
      id: a.id,
      name: 'A',
      tracks: [
        { soundId: 'tone_432', volume: Math.fround(0.08) },
        { soundId: 'noise_white', volume: Math.fround(0.35) },
      ],
      createdAt: a.createdAt,
      updatedAt: Date.now(),
    });
    expect(h.host.sentOf(UI_PRESETS).at(-1)!.payload).toMatchObject({ presets: [{ name: 'B' }, { id: a.id }] });
    h.controller.clearMix();
    h.controller.replacePreset(a.id);
    expect(h.controller.getState().presets).toBe(presets);
  });
});

describe("removing one of the user's own sounds", () => {
  afterEach(() => vi.unstubAllGlobals());

  it('takes it out of every preset, stored and sent; one left with none stays in the list and loads nothing', async () => {
    // The folder holds the file until the host deletes it.
    vi.stubGlobal('fetch', async () => new Response('x'));
    const preset = (id: string, name: string, soundIds: string[]) => ({
      id, name, tracks: soundIds.map((soundId) => ({ soundId, volume: 0.5 })), createdAt: 1, updatedAt: 1,
    });
    const h = await startController({
      commands: { remove_my_sound: async () => null },
      file: {
        mySounds: [{ file: 'fan.mp3', name: '风扇', gain: 1, crossfadeSeam: false }],
        state: { version: 1, globalVolume: 0.6, mix: [], presets: [preset('a', '夜里', ['my_fan']), preset('b', '午后', ['noise_white', 'my_fan'])] },
      },
    });
    await h.controller.addSound('noise_brown');
    await h.controller.removeMySound('my_fan');
    await vi.advanceTimersByTimeAsync(2000);

    const tracksOf = (presets: { tracks: { soundId: string }[] }[]) => presets.map((p) => p.tracks.map((t) => t.soundId));
    expect(tracksOf(h.controller.getState().presets)).toEqual([[], ['noise_white']]);
    expect(tracksOf((h.host.file.state as { presets: { tracks: { soundId: string }[] }[] }).presets)).toEqual([[], ['noise_white']]);
    const last = presetSends(h).at(-1)?.payload as { presets: { name: string }[] };
    expect(last.presets.map((p) => p.name)).toEqual(['夜里（没有声音）', '午后']);

    await h.controller.loadPreset('a');
    expect(soundIds(h)).toEqual(['noise_brown']);
    await h.controller.loadPreset('b');
    expect(soundIds(h)).toEqual(['noise_white']);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TRAY_SET_PLAYING, UI_PLAYING } from '../../src/host/trayContract';
import { UNDO_MS } from '../../src/controller';
import { settle, soundIds, startController, type Harness } from './support/harness';

const restoredMix = {
  state: {
    version: 1,
    globalVolume: 0.6,
    presets: [],
    mix: [
      { trackId: 'a', soundId: 'noise_white', volume: 0.3 },
      { trackId: 'b', soundId: 'tone_432', volume: 0.1 },
    ],
  },
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function playingSent(h: Harness): unknown[] {
  return h.host.sentOf(UI_PLAYING).map((e) => e.payload);
}

describe('starting', () => {
  it('selects the first category and opens no audio device', async () => {
    const h = await startController({ file: restoredMix });
    const state = h.controller.getState();
    expect(state.selectedCategory).toBe('Nature');
    expect(state.tracks.map((t) => t.trackId)).toEqual(['a', 'b']);
    expect(state.playing).toBe(false);
    expect(h.engines).toHaveLength(1);
    expect(h.engine().contextsCreated).toBe(0);
  });

  it('hands out the same snapshot until something changes', async () => {
    const h = await startController();
    const first = h.controller.getState();
    expect(h.controller.getState()).toBe(first);
    const seen = vi.fn();
    h.controller.subscribe(seen);
    h.controller.selectCategory('Rain');
    const second = h.controller.getState();
    expect(second).not.toBe(first);
    expect(second.selectedCategory).toBe('Rain');
    expect(first.selectedCategory).toBe('Nature');
    expect(seen).toHaveBeenCalled();
  });
});

describe('adding sounds', () => {
  it('puts a new sound first and plays, whether paused or playing before', async () => {
    const h = await startController();
    await h.controller.addSound('noise_white');
    expect(h.controller.getState().playing).toBe(true);
    await h.controller.addSound('tone_528');
    const state = h.controller.getState();
    expect(soundIds(h)).toEqual(['tone_528', 'noise_white']);
    expect(state.playing).toBe(true);
    expect(state.trackBySoundId.get('tone_528')).toBe(state.tracks[0]);
    expect(state.tracks[0].volume).toBe(Math.fround(0.08));
    expect(h.engine().contextRunning).toBe(true);
    expect([...h.engine().tracks.keys()].sort()).toEqual(state.tracks.map((t) => t.trackId).sort());
    expect(playingSent(h)).toEqual([false, true]);
  });

  it('primes the engine with the restored mix before adding', async () => {
    const h = await startController({ file: restoredMix });
    await h.controller.addSound('noise_brown');
    expect(h.engine().log.filter((l) => l.startsWith('addTrack'))).toEqual([
      'addTrack:noise_white',
      'addTrack:tone_432',
      'addTrack:noise_brown',
    ]);
    expect(h.engine().tracks.get('a')).toEqual({ soundId: 'noise_white', volume: Math.fround(0.3) });
  });

  it.each([false, true])('a sound already in the mix (playing %s) adds nothing and leaves the mix playing', async (playingBefore) => {
    const h = await startController({ file: restoredMix });
    await h.controller.setMixPlaying(playingBefore);
    await h.controller.addSound('noise_white');
    expect(h.controller.getState().tracks).toHaveLength(2);
    expect(h.controller.getState().playing).toBe(true);
  });

  it('keeps one track when one sound is asked for twice while it loads', async () => {
    const h = await startController();
    h.rules.delayMs.set('nature_river', 500);
    const first = h.controller.addSound('nature_river');
    const second = h.controller.addSound('nature_river');
    await vi.advanceTimersByTimeAsync(600);
    await Promise.all([first, second]);
    expect(soundIds(h)).toEqual(['nature_river']);
    expect(h.engine().tracks.size).toBe(1);
  });

  it.each([
    ['a preset load', (h: Harness) => h.controller.loadPreset('p'), ['nature_river', 'noise_white']],
    ['a clear', (h: Harness) => h.controller.clearMix(), []],
  ])('%s while a sound loads drops that sound\'s track', async (_, act, after) => {
    const preset = { id: 'p', name: 'P', tracks: [{ soundId: 'nature_river', volume: 0.2 }, { soundId: 'noise_white', volume: 0.3 }], createdAt: 1, updatedAt: 1 };
    const h = await startController({
      file: { state: { version: 1, globalVolume: 0.6, presets: [preset], mix: [{ trackId: 'w', soundId: 'noise_white', volume: 0.3 }] } },
    });
    await h.controller.setMixPlaying(true);
    h.rules.delayMs.set('nature_river', 500);
    const add = h.controller.addSound('nature_river');
    await vi.advanceTimersByTimeAsync(100);
    const other = act(h);
    await vi.advanceTimersByTimeAsync(2000);
    await Promise.all([add, other]);
    expect(soundIds(h)).toEqual(after);
    expect([...h.engine().tracks.keys()].sort()).toEqual(h.controller.getState().tracks.map((t) => t.trackId).sort());
  });

  it('swallows a failed load: the mix and the playing flag stay as they were', async () => {
    const h = await startController();
    h.rules.failing.add('nature_river');
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    await expect(h.controller.addSound('nature_river')).resolves.toBeUndefined();
    await expect(h.controller.addSound('no_such_sound')).resolves.toBeUndefined();
    await settle();
    process.off('unhandledRejection', unhandled);
    expect(h.controller.getState().tracks).toEqual([]);
    expect(h.controller.getState().playing).toBe(false);
    expect(unhandled).not.toHaveBeenCalled();
  });
});

describe('removing, volumes and clearing', () => {
  it('removing the last track keeps playing, and a sound added afterwards sounds at once', async () => {
    const h = await startController();
    await h.controller.addSound('noise_white');
    h.controller.removeFromMix(h.controller.getState().tracks[0].trackId);
    expect(h.controller.getState().tracks).toEqual([]);
    expect(h.controller.getState().playing).toBe(true);
    expect(h.engine().tracks.size).toBe(0);
    await h.controller.addSound('noise_pink');
    expect(h.engine().tracks.size).toBe(1);
    expect(playingSent(h)).toEqual([false, true]);
  });

  it('clearing while playing empties the mix and pauses', async () => {
    const h = await startController({ file: restoredMix });
    await h.controller.setMixPlaying(true);
    h.controller.clearMix();
    await settle();
    expect(h.controller.getState().tracks).toEqual([]);
    expect(h.controller.getState().playing).toBe(false);
    expect(h.engine().tracks.size).toBe(0);
    expect(playingSent(h)).toEqual([false, true, false]);
  });

  it.each([true, false])('a clear of a mix (playing %s) is undone with the same tracks, playing as before', async (playing) => {
    const h = await startController({ file: restoredMix });
    await h.controller.setMixPlaying(playing);
    const tracks = h.controller.getState().tracks;
    h.controller.clearMix();
    await settle();
    expect(h.controller.getState().clearedTracks).toBe(tracks);
    await h.controller.undoClear();
    expect(h.controller.getState()).toMatchObject({ tracks, playing, clearedTracks: null });
    expect([...h.engine().tracks.keys()]).toEqual(tracks.map((track) => track.trackId));
    expect(h.engine().contextRunning).toBe(playing);
  });

  it.each([
    ['its time runs out', async () => void (await vi.advanceTimersByTimeAsync(UNDO_MS))],
    ['a sound takes its place', (h: Harness) => h.controller.addSound('tone_432')],
  ])('a clear is no longer undone once %s', async (_, after) => {
    const h = await startController({ file: restoredMix });
    h.controller.clearMix();
    await after(h);
    expect(h.controller.getState().clearedTracks).toBeNull();
    const state = h.controller.getState();
    await h.controller.undoClear();
    expect(h.controller.getState().tracks).toEqual(state.tracks);
  });

  it.each([
    [0.42, 0.42, Math.fround(0.42)],
    [1.5, 1.5, 1],
    [-1, -1, 0],
    [NaN, 0, 0],
    [Infinity, 0, 0],
  ])('a track volume of %s is kept as %s and played at %s', async (input, kept, played) => {
    const h = await startController({ file: restoredMix });
    await h.controller.setMixPlaying(true);
    h.controller.updateVolume('a', input);
    expect(h.controller.getState().tracks[0].volume).toBe(kept);
    expect(h.engine().tracks.get('a')!.volume).toBe(played);
  });

  it.each([
    [0.4, 0.4],
    [1.7, 1],
    [-0.3, 0],
  ])('the master volume %s becomes %s, and reaches an engine that was never primed', async (input, expected) => {
    const h = await startController();
    h.controller.setMasterVolume(input);
    expect(h.controller.getState().globalVolume).toBe(expected);
    expect(h.engine().masterGain).toBe(expected);
    await h.controller.addSound('noise_white');
    expect(h.engine().masterGain).toBe(expected);
  });
});

describe('playing and pausing', () => {
  it('a pause before anything played primes the engine and leaves it suspended', async () => {
    const h = await startController({ file: restoredMix });
    await h.controller.setMixPlaying(false);
    expect(h.engine().contextsCreated).toBe(1);
    expect(h.engine().tracks.size).toBe(2);
    expect(h.engine().contextRunning).toBe(false);
    expect(h.controller.getState().playing).toBe(false);
    expect(playingSent(h)).toEqual([false]);
  });

  it('togglePlay flips the flag', async () => {
    const h = await startController({ file: restoredMix });
    await h.controller.togglePlay();
    expect(h.controller.getState().playing).toBe(true);
    await h.controller.togglePlay();
    expect(h.controller.getState().playing).toBe(false);
  });

  it.each([
    ['focus', true, 1],
    ['focus', false, 0],
    ['visible', true, 1],
    ['hidden', true, 0],
  ])('on %s while playing is %s the engine is asked to resume %s times', async (event, playing, resumes) => {
    const h = await startController({ file: restoredMix });
    await h.controller.setMixPlaying(playing);
    const before = h.engine().log.filter((l) => l === 'ensureReady').length;
    if (event === 'focus') h.page.window.dispatchEvent(new Event('focus'));
    else {
      h.page.document.visibilityState = event;
      h.page.document.dispatchEvent(new Event('visibilitychange'));
    }
    await settle();
    expect(h.engine().log.filter((l) => l === 'ensureReady').length - before).toBe(resumes);
  });
});

describe('a recording that cannot load', () => {
  // White noise sounds as soon as it is added; the river's file is missing.
  const noiseAndRiver = [
    { trackId: 'n', soundId: 'noise_white', volume: 0.3 },
    { trackId: 'r', soundId: 'nature_river', volume: 0.2 },
  ];
  const withRiver = {
    state: {
      version: 1,
      globalVolume: 0.6,
      presets: [{ id: 'p', name: 'P', tracks: noiseAndRiver.map(({ soundId, volume }) => ({ soundId, volume })), createdAt: 1, updatedAt: 1 }],
      mix: noiseAndRiver,
    },
  };

  async function failedRebuildWhilePlaying(h: Harness): Promise<void> {
    h.rules.failing.clear();
    await h.controller.setMixPlaying(true);
    h.rules.failing.add('nature_river');
    h.page.mediaDevices.dispatchEvent(new Event('devicechange'));
    await vi.advanceTimersByTimeAsync(300);
    expect(h.engines).toHaveLength(2);
    expect(h.controller.getState().playing).toBe(true);
  }

  it.each([
    ['play', (h: Harness) => h.controller.togglePlay()],
    ['a pause from the tray', (h: Harness) => h.host.fire(TRAY_SET_PLAYING, false)],
    ['an added sound', (h: Harness) => h.controller.addSound('tone_432')],
    ['an added recording that cannot load either', async (h: Harness) => {
      h.rules.failing.clear();
      h.rules.failing.add('nature_waves');
      await h.controller.addSound('nature_waves');
    }],
    ['a preset load', (h: Harness) => h.controller.loadPreset('p')],
    ['a pause after a rebuild that failed while playing', async (h: Harness) => {
      await failedRebuildWhilePlaying(h);
      await h.controller.togglePlay();
    }],
  ])('after %s the engine is silent, the panel says paused, and the mix is as it was', async (_, act) => {
    const h = await startController({ file: withRiver });
    h.rules.failing.add('nature_river');
    await act(h);
    await vi.advanceTimersByTimeAsync(100);
    expect(h.controller.getState().playing).toBe(false);
    expect(h.engine().contextRunning).toBe(false);
    expect(soundIds(h)).toEqual(['noise_white', 'nature_river']);
  });

  it.each([
    ['removing its row', (h: Harness) => h.controller.removeFromMix('n')],
    ['clearing', (h: Harness) => h.controller.clearMix()],
  ])('%s takes the noise out of the engine that holds it', async (_, act) => {
    const h = await startController({ file: withRiver });
    h.rules.failing.add('nature_river');
    await h.controller.togglePlay();
    expect(h.engine().tracks.has('n')).toBe(true);
    act(h);
    expect(h.engine().tracks.has('n')).toBe(false);
  });
});

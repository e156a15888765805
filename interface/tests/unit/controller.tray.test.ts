import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  TRAY_LOAD_PRESET,
  TRAY_SET_PLAYING,
  TRAY_SET_VOLUME,
  UI_MIX_EMPTY,
  UI_MIX_PRESET,
  UI_PLAYING,
  UI_VOLUME,
} from '../../src/host/trayContract';
import { settle, startController } from './support/harness';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const oneTrack = { state: { version: 1, globalVolume: 0.6, presets: [], mix: [{ trackId: 't', soundId: 'noise_white', volume: 0.3 }] } };

describe('events from the tray', () => {
  it.each([
    [1.7, 1],
    [-0.3, 0],
    ['0.4', 0.4],
    [' 0.25 ', 0.25],
    [0, 0],
  ])('set_volume %j sets the master volume to %s', async (payload, volume) => {
    const h = await startController();
    h.host.fire(TRAY_SET_VOLUME, payload);
    expect(h.controller.getState().globalVolume).toBe(volume);
    expect(h.engine().masterGain).toBe(volume);
    expect(h.host.sentOf(UI_VOLUME).at(-1)!.payload).toBe(volume);
  });

  it.each(['loud', '', true, null, [0.5], { v: 1 }, 'Infinity'])('set_volume %j is ignored', async (payload) => {
    const h = await startController();
    const before = h.controller.getState();
    h.host.fire(TRAY_SET_VOLUME, payload);
    expect(h.controller.getState()).toBe(before);
  });

  it.each(['true', 1, null, {}])('set_playing %j is ignored', async (payload) => {
    const h = await startController({ file: oneTrack });
    h.host.fire(TRAY_SET_PLAYING, payload);
    await settle();
    expect(h.engine().contextsCreated).toBe(0);
    expect(h.controller.getState().playing).toBe(false);
  });

  it('set_playing plays and pauses, answering with ui://playing on each change', async () => {
    const h = await startController({ file: oneTrack });
    h.host.fire(TRAY_SET_PLAYING, true);
    await settle();
    h.host.fire(TRAY_SET_PLAYING, true);
    await settle();
    h.host.fire(TRAY_SET_PLAYING, false);
    await settle();
    expect(h.host.sentOf(UI_PLAYING).map((e) => e.payload)).toEqual([false, true, false]);
  });

  it('set_playing the mix cannot follow (a recording that fails to load) is answered with the flag as it stays', async () => {
    const h = await startController({
      file: { state: { ...oneTrack.state, mix: [{ trackId: 'r', soundId: 'nature_river', volume: 0.3 }] } },
    });
    h.rules.failing.add('nature_river');
    // The host's tray already shows the request; the answer puts it right.
    h.host.fire(TRAY_SET_PLAYING, true);
    await settle();
    expect(h.controller.getState().playing).toBe(false);
    expect(h.host.sentOf(UI_PLAYING).map((e) => e.payload)).toEqual([false, false]);
  });
});

describe('reports to the host', () => {
  it('sends playing false and volume 0.6 at start, then the restored volume once it differs', async () => {
    const h = await startController({ file: { state: { ...oneTrack.state, globalVolume: 0.8 } } });
    expect(h.host.sentOf(UI_PLAYING).map((e) => e.payload)).toEqual([false]);
    expect(h.host.sentOf(UI_VOLUME).map((e) => e.payload)).toEqual([0.6, 0.8]);
    h.controller.setMasterVolume(0.8);
    h.controller.setMasterVolume(0.8);
    expect(h.host.sentOf(UI_VOLUME)).toHaveLength(2);
  });

  it('says whether the mix is empty at start, once restored and on each change', async () => {
    const h = await startController({ file: oneTrack });
    expect(h.host.sentOf(UI_MIX_EMPTY).map((e) => e.payload)).toEqual([true, false]);
    h.controller.removeFromMix('t');
    await settle();
    await h.controller.addSound('noise_pink');
    expect(h.host.sentOf(UI_MIX_EMPTY).map((e) => e.payload)).toEqual([true, false, true, false]);
  });

  it('names the preset the mix still is: the one loaded last, while the mix holds its sounds at its volumes', async () => {
    const night = { id: 'night', name: '晚安', tracks: [{ soundId: 'noise_white', volume: 0.3 }, { soundId: 'tone_432', volume: 0.2 }], createdAt: 1, updatedAt: 1 };
    const rain = { id: 'rain', name: '雨', tracks: [{ soundId: 'noise_pink', volume: 0.5 }], createdAt: 2, updatedAt: 2 };
    const h = await startController({ file: { state: { ...oneTrack.state, presets: [night, rain] } } });
    const named = () => h.host.sentOf(UI_MIX_PRESET).map((e) => e.payload);
    expect(named()).toEqual([null]);

    await h.controller.loadPreset('night');
    expect(named()).toEqual([null, 'night']);
    const white = h.controller.getState().tracks[0].trackId;
    h.controller.updateVolume(white, 0.6);
    h.controller.updateVolume(white, 0.3);
    h.controller.clearMix();
    await h.controller.addSound('tone_432');
    expect(named()).toEqual([null, 'night', null, 'night', null]);

    // A mix made by hand like another preset is not that preset; loading it is, until it is deleted.
    h.controller.clearMix();
    await h.controller.addSound('noise_pink');
    h.controller.updateVolume(h.controller.getState().tracks[0].trackId, 0.5);
    await h.controller.loadPreset('rain');
    h.controller.deletePreset('rain');
    await settle();
    expect(named()).toEqual([null, 'night', null, 'night', null, 'rain', null]);
  });

  it('listens to the three tray events and stops listening when disposed', async () => {
    const h = await startController();
    expect([...h.host.handlers.keys()].filter((e) => e.startsWith('tray://'))).toEqual([
      TRAY_SET_PLAYING,
      TRAY_SET_VOLUME,
      TRAY_LOAD_PRESET,
    ]);
    h.controller.dispose();
    expect(h.host.handlers.size).toBe(0);
  });

  it('neither sends nor listens in a plain browser', async () => {
    const h = await startController({ desktop: false, file: oneTrack });
    await h.controller.addSound('tone_432');
    h.controller.savePreset('x');
    h.controller.setMasterVolume(0.2);
    await vi.advanceTimersByTimeAsync(3000);
    expect(h.host.sent).toEqual([]);
    expect(h.host.handlers.size).toBe(0);
    expect(h.controller.getState().isDesktopHost).toBe(false);
  });
});

describe('mute, from the window as from the tray', () => {
  // Each step: who acts (the window's mute switch, the tray's set_volume, the window's
  // slider), then the master volume the mix plays at and the host is told.
  it.each([
    ['mutes, and unmutes to the volume before', 0.35, [['toggle'], ['toggle']], [0, 0.35]],
    ['unmutes to the volume before a tray mute', 0.35, [['tray', 0], ['toggle']], [0, 0.35]],
    ['takes a tray volume as the one to go back to', 0.35, [['tray', 0.8], ['toggle'], ['toggle']], [0.8, 0, 0.8]],
    ['counts 0.00005 as muted', 0.35, [['slider', 0.00005], ['toggle']], [0.00005, 0.35]],
    ['unmutes a slider moved to 0 to where it came from', 0.35, [['slider', 0.2], ['slider', 0], ['toggle']], [0.2, 0, 0.2]],
    ['unmutes a mute stored by the last run to 0.6, as the tray does', 0, [['toggle']], [0.6]],
  ] as const)('%s', async (_, stored, steps, volumes) => {
    const h = await startController({ file: { state: { ...oneTrack.state, globalVolume: stored } } });
    const heard: number[] = [];
    for (const [who, value] of steps) {
      if (who === 'toggle') h.controller.toggleMute();
      else if (who === 'tray') h.host.fire(TRAY_SET_VOLUME, value);
      else h.controller.setMasterVolume(value!);
      heard.push(h.controller.getState().globalVolume);
      expect(h.engine().masterGain).toBe(h.controller.getState().globalVolume);
      expect(h.host.sentOf(UI_VOLUME).at(-1)!.payload).toBe(h.controller.getState().globalVolume);
    }
    expect(heard).toEqual(volumes);
  });
});

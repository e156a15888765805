import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { formatSleepLabel } from '../../src/controller';
import { TRAY_SET_VOLUME, UI_PLAYING, UI_VOLUME } from '../../src/host/trayContract';
import { startController, type Harness } from './support/harness';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const FADE_STEP_MS = 10_000 / 60;

async function playingAt(volume: number): Promise<Harness> {
  const h = await startController({
    file: { state: { version: 1, globalVolume: volume, presets: [], mix: [{ trackId: 't', soundId: 'noise_pink', volume: 0.3 }] } },
  });
  await h.controller.setMixPlaying(true);
  return h;
}

function timer(h: Harness) {
  const { sleepRemainingMs, sleepFading } = h.controller.getState();
  return { sleepRemainingMs, sleepFading };
}

describe('counting down', () => {
  it.each([
    [15, 900_000],
    [0.5, 60_000],
    [0, 60_000],
    [-3, 60_000],
    [2.9, 120_000],
    [1440, 86_400_000],
  ])('%s minutes set a deadline %s ms ahead', async (minutes, ms) => {
    const h = await startController();
    h.controller.startSleepTimer(minutes);
    expect(timer(h).sleepRemainingMs).toBe(ms);
  });

  it('ends within a tick of its deadline, following the clock', async () => {
    const h = await startController();
    h.controller.startSleepTimer(2.9);
    await vi.advanceTimersByTimeAsync(119_999);
    expect(timer(h).sleepRemainingMs).toBeGreaterThan(0);
    await vi.advanceTimersByTimeAsync(250);
    expect(timer(h).sleepRemainingMs).toBeNull();
  });

  it('shows 1:00 first and 0:59 from the first tick on', async () => {
    const h = await startController();
    h.controller.startSleepTimer(1);
    expect(formatSleepLabel(timer(h).sleepRemainingMs!)).toBe('1:00');
    await vi.advanceTimersByTimeAsync(250);
    expect(formatSleepLabel(timer(h).sleepRemainingMs!)).toBe('0:59');
  });

  it('cancelling while counting changes nothing else', async () => {
    const h = await playingAt(0.5);
    h.controller.startSleepTimer(1);
    await vi.advanceTimersByTimeAsync(30_000);
    h.controller.cancelSleepTimer();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(timer(h)).toEqual({ sleepRemainingMs: null, sleepFading: false });
    expect(h.controller.getState().playing).toBe(true);
    expect(h.engine().gainLog.every((g) => g === 0.5)).toBe(true);
  });

  it.each(['paused', 'empty'])('ending with the mix %s clears itself without touching volume or playing', async (how) => {
    const h = await playingAt(0.5);
    if (how === 'paused') await h.controller.setMixPlaying(false);
    else h.controller.clearMix();
    const gains = h.engine().gainLog.length;
    h.controller.startSleepTimer(1);
    await vi.advanceTimersByTimeAsync(60_250);
    expect(timer(h)).toEqual({ sleepRemainingMs: null, sleepFading: false });
    expect(h.engine().gainLog).toHaveLength(gains);
    expect(h.controller.getState().playing).toBe(false);
  });
});

describe('the fade', () => {
  it('steps the master gain down over about ten seconds, pauses, and restores the volume', async () => {
    const h = await playingAt(0.5);
    const gains = h.engine().gainLog.length;
    h.controller.startSleepTimer(1);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(timer(h).sleepFading).toBe(true);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(h.controller.getState().playing).toBe(true);
    await vi.advanceTimersByTimeAsync(5_300);
    const steps = h.engine().gainLog.slice(gains);
    expect(steps).toHaveLength(62);
    expect(steps.slice(0, 61).map((g, i) => [i, g])).toEqual(steps.slice(0, 61).map((_, i) => [i, expect.closeTo(0.5 * (1 - i / 60), 12)]));
    expect(steps[1]).toBeCloseTo(0.4917, 4);
    expect(steps[60]).toBe(0);
    expect(steps[61]).toBe(0.5);
    expect(h.engine().contextRunning).toBe(false);
    expect(timer(h)).toEqual({ sleepRemainingMs: null, sleepFading: false });
    expect(h.host.sentOf(UI_PLAYING).at(-1)!.payload).toBe(false);
    expect(h.host.sentOf(UI_VOLUME).map((e) => e.payload)).toEqual([0.6, 0.5]);
    expect(h.controller.getState().globalVolume).toBe(0.5);
  });

  it('stops at once when cancelled, and does not end a timer started afterwards', async () => {
    const h = await playingAt(0.5);
    h.controller.startSleepTimer(1);
    await vi.advanceTimersByTimeAsync(60_000 + 30 * FADE_STEP_MS);
    expect(h.engine().masterGain).toBeLessThan(0.3);
    h.controller.cancelSleepTimer();
    expect(h.engine().masterGain).toBe(0.5);
    expect(timer(h)).toEqual({ sleepRemainingMs: null, sleepFading: false });
    h.controller.startSleepTimer(5);
    const gains = h.engine().gainLog.length;
    await vi.advanceTimersByTimeAsync(20_000);
    expect(h.engine().gainLog).toHaveLength(gains);
    expect(h.controller.getState().playing).toBe(true);
    expect(timer(h).sleepRemainingMs).toBe(280_000);
  });

  it('once cancelled while its final pause waits on a rebuild, leaves the mix playing', async () => {
    const h = await playingAt(0.5);
    h.controller.startSleepTimer(1);
    // The old engine takes a minute to close, so the rebuild outlasts the pause's 2000 ms wait.
    h.rules.disposeDelayMs = 60_000;
    await vi.advanceTimersByTimeAsync(60_000 + 58 * FADE_STEP_MS);
    h.page.mediaDevices.dispatchEvent(new Event('devicechange'));
    await vi.advanceTimersByTimeAsync(1_000);
    expect(timer(h).sleepFading).toBe(true);
    h.controller.cancelSleepTimer();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(h.controller.getState()).toMatchObject({ playing: true, sleepRemainingMs: null, sleepFading: false });
    expect(h.engine().masterGain).toBe(0.5);
    expect(h.engine().log).not.toContain('setPlaying:false');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(h.engine().contextRunning).toBe(true);
    expect(h.controller.getState().playing).toBe(true);
  });

  it('honours a tray volume change during the fade and ends at the new volume', async () => {
    const h = await playingAt(0.5);
    h.controller.startSleepTimer(1);
    await vi.advanceTimersByTimeAsync(60_000 + 30 * FADE_STEP_MS + 1);
    h.host.fire(TRAY_SET_VOLUME, 0.8);
    // Halfway through, the gain follows the new volume at the fade's share, not the full level.
    expect(h.engine().masterGain).toBeCloseTo(0.8 * (1 - 30 / 60), 6);
    await vi.advanceTimersByTimeAsync(6_000);
    expect(h.engine().masterGain).toBe(0.8);
    expect(h.controller.getState()).toMatchObject({ globalVolume: 0.8, playing: false, sleepRemainingMs: null });
  });

  it('acts on the engine that replaced the old one during the fade', async () => {
    const h = await playingAt(0.5);
    h.controller.startSleepTimer(1);
    await vi.advanceTimersByTimeAsync(60_000 + 10 * FADE_STEP_MS);
    h.page.mediaDevices.dispatchEvent(new Event('devicechange'));
    await vi.advanceTimersByTimeAsync(300);
    const fresh = h.engine();
    expect(h.engines).toHaveLength(2);
    expect(fresh.masterGain).toBeLessThan(0.5);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(fresh.gainLog.at(-2)).toBe(0);
    expect(fresh.masterGain).toBe(0.5);
    expect(fresh.contextRunning).toBe(false);
  });
});

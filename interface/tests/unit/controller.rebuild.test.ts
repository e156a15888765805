import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { UI_PLAYING } from '../../src/host/trayContract';
import { settle, startController, type Harness } from './support/harness';

const twoTracks = {
  state: {
    version: 1,
    globalVolume: 0.5,
    presets: [],
    mix: [
      { trackId: 'a', soundId: 'nature_river', volume: 0.3 },
      { trackId: 'b', soundId: 'noise_pink', volume: 0.2 },
    ],
  },
};

const brownPreset = { id: 'p', name: 'P', tracks: [{ soundId: 'noise_brown', volume: 0.4 }], createdAt: 1, updatedAt: 1 };

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function deviceChange(h: { page: { mediaDevices: EventTarget } }): void {
  h.page.mediaDevices.dispatchEvent(new Event('devicechange'));
}

describe('rebuilding after a device change', () => {
  it('listens for device changes only once an engine has opened its context, and once', async () => {
    const h = await startController({ file: twoTracks });
    const added = vi.spyOn(h.page.mediaDevices, 'addEventListener');
    await vi.advanceTimersByTimeAsync(1000);
    expect(added).not.toHaveBeenCalled();
    await h.controller.setMixPlaying(true);
    await h.controller.setMixPlaying(false);
    await h.controller.setMixPlaying(true);
    expect(added.mock.calls.map(([type]) => type)).toEqual(['devicechange']);
  });

  it('does nothing before the engine was primed, or with an empty mix', async () => {
    const h = await startController({ file: twoTracks });
    deviceChange(h);
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.engines).toHaveLength(1);

    await h.controller.setMixPlaying(true);
    h.controller.clearMix();
    deviceChange(h);
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.engines).toHaveLength(1);
  });

  it.each([true, false])('200 ms later builds a new engine with the same ids, volumes and playing flag (%s)', async (playing) => {
    const h = await startController({ file: twoTracks });
    await h.controller.setMixPlaying(playing);
    const old = h.engine();
    deviceChange(h);
    await vi.advanceTimersByTimeAsync(199);
    expect(h.engines).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.engines).toHaveLength(2);
    expect(old.disposed).toBe(true);
    const fresh = h.engine();
    expect([...fresh.tracks]).toEqual([
      ['a', { soundId: 'nature_river', volume: Math.fround(0.3) }],
      ['b', { soundId: 'noise_pink', volume: Math.fround(0.2) }],
    ]);
    // What the old engine handed over and the fresh one does not play goes once it holds the mix.
    expect(fresh.log.indexOf('releaseHandedOverSounds')).toBeGreaterThan(fresh.log.indexOf('addTrack:noise_pink'));
    expect(fresh.masterGain).toBe(0.5);
    expect(fresh.contextRunning).toBe(playing);
    expect(h.controller.getState().playing).toBe(playing);
    expect(h.host.sentOf(UI_PLAYING).map((e) => e.payload)).toEqual(playing ? [false, true] : [false]);
  });

  it('runs one rebuild for two changes 50 ms apart while the first is still going', async () => {
    const h = await startController({ file: twoTracks });
    await h.controller.setMixPlaying(true);
    h.rules.delayMs.set('nature_river', 400);
    deviceChange(h);
    await vi.advanceTimersByTimeAsync(50);
    deviceChange(h);
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.engines).toHaveLength(2);
  });

  it.each([
    ['a play', (h: Harness) => h.controller.setMixPlaying(true)],
    ['an added sound', (h: Harness) => h.controller.addSound('tone_432')],
    ['a preset load', (h: Harness) => h.controller.loadPreset('p')],
  ])('lets %s through 2000 ms into a long rebuild, waiting once, and the rebuild ending later keeps it', async (_, request) => {
    const h = await startController({ file: { state: { ...twoTracks.state, presets: [brownPreset] } } });
    await h.controller.setMixPlaying(false);
    h.rules.disposeDelayMs = 60_000;
    deviceChange(h);
    await vi.advanceTimersByTimeAsync(200);
    let done = false;
    const operation = request(h).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(1990);
    expect(done).toBe(false);
    // The wait ends at the first look past 2000 ms.
    await vi.advanceTimersByTimeAsync(60);
    expect(done).toBe(true);
    expect(h.controller.getState().playing).toBe(true);
    expect(h.engine().contextRunning).toBe(true);
    await operation;

    // The play came after the rebuild captured the paused state: it is the newer wish.
    await vi.advanceTimersByTimeAsync(60_000);
    expect(h.engines).toHaveLength(2);
    expect(h.controller.getState().playing).toBe(true);
    expect(h.engine().contextRunning).toBe(true);
  });

  it('keeps a pause that went ahead during a long rebuild of a playing mix', async () => {
    const h = await startController({ file: twoTracks });
    await h.controller.setMixPlaying(true);
    h.rules.disposeDelayMs = 5000;
    deviceChange(h);
    await vi.advanceTimersByTimeAsync(200);
    const pause = h.controller.setMixPlaying(false);
    await vi.advanceTimersByTimeAsync(2100);
    await pause;
    expect(h.controller.getState().playing).toBe(false);
    // The rebuild then opens the new context, which resumes it; the pause still holds.
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.controller.getState().playing).toBe(false);
    expect(h.engine().contextRunning).toBe(false);
    expect(h.host.sentOf(UI_PLAYING).map((e) => e.payload)).toEqual([false, true, false]);
  });

  it('brings removals and volume changes made during the rebuild into the new engine', async () => {
    const h = await startController({ file: twoTracks });
    await h.controller.setMixPlaying(true);
    h.rules.delayMs.set('nature_river', 300);
    h.rules.delayMs.set('noise_pink', 300);
    deviceChange(h);
    await vi.advanceTimersByTimeAsync(250);
    // The new engine is loading "a"; "b" is still to come.
    h.controller.updateVolume('a', 0.9);
    await vi.advanceTimersByTimeAsync(300);
    // Now "b" is loading in the new engine; take it out of the mix meanwhile.
    h.controller.removeFromMix('b');
    await vi.advanceTimersByTimeAsync(1000);
    expect([...h.engine().tracks]).toEqual([['a', { soundId: 'nature_river', volume: Math.fround(0.9) }]]);
    // And the engine follows the mix again afterwards.
    h.controller.removeFromMix('a');
    expect(h.engine().tracks.size).toBe(0);
  });

  it('takes out of the engine a track removed while the engine was being primed', async () => {
    const h = await startController({ file: twoTracks });
    h.rules.delayMs.set('nature_river', 300);
    const play = h.controller.setMixPlaying(true);
    await vi.advanceTimersByTimeAsync(100);
    h.controller.removeFromMix('a');
    await vi.advanceTimersByTimeAsync(500);
    await play;
    expect([...h.engine().tracks.keys()]).toEqual(['b']);
  });

  it('releases the lock after a failed rebuild, and the next play primes the new engine again', async () => {
    const h = await startController({ file: twoTracks });
    await h.controller.setMixPlaying(true);
    h.rules.failing.add('noise_pink');
    deviceChange(h);
    await vi.advanceTimersByTimeAsync(300);
    expect(h.engines).toHaveLength(2);
    expect(h.engine().log).toContain('releaseHandedOverSounds');
    h.rules.failing.clear();
    await h.controller.setMixPlaying(true);
    expect([...h.engine().tracks.keys()]).toEqual(['a', 'b']);
    expect(h.engine().log.filter((l) => l === 'addTrack:nature_river')).toHaveLength(1);
  });

  it('disposing removes the device and host listeners and disposes of the engine', async () => {
    const h = await startController({ file: twoTracks });
    await h.controller.setMixPlaying(true);
    h.controller.dispose();
    await settle();
    expect(h.engine().disposed).toBe(true);
    deviceChange(h);
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.engines).toHaveLength(1);
    expect(h.host.handlers.size).toBe(0);
  });
});

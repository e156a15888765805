// The mixer controller driving the real engine in a plain browser page: real audio
// contexts that run, suspend, close and get rebuilt, and state kept in Web Storage.
import { afterAll, beforeAll, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startEnginePage, type EnginePage } from './enginePage';

let harness: EnginePage;

beforeAll(async () => {
  harness = await startEnginePage();
});
afterAll(async () => harness?.close());

/** Starts a controller in the page whose engines are kept in `window.engines` for inspection. */
async function startMixer(page: Page): Promise<void> {
  await page.evaluate(() => {
    const kit = window.SonvaleAudio;
    const engines: InstanceType<typeof kit.AudioEngine>[] = [];
    const controller = new kit.MixerController({
      createEngine: () => {
        const engine = new kit.AudioEngine(kit.SOUNDS);
        engines.push(engine);
        return engine;
      },
    });
    Object.assign(window, { engines, controller });
    controller.start();
  });
}

type PageGlobals = {
  engines: { context: AudioContext | null; hasTrack(trackId: string): boolean }[];
  controller: InstanceType<Window['SonvaleAudio']['MixerController']>;
};

it('plays, pauses, rebuilds on a device change and restores the mix after a reload', async () => {
  const page = await harness.open();
  await startMixer(page);
  const first = await page.evaluate(async () => {
    const { controller, engines } = window as unknown as PageGlobals;
    const before = engines[0].context;
    await controller.addSound('tone_432');
    await controller.addSound('noise_brown');
    const running = engines[0].context!.state;
    await controller.togglePlay();
    return { before, running, paused: engines[0].context!.state, state: controller.getState() };
  });
  expect(first.before).toBeNull();
  expect(first.running).toBe('running');
  expect(first.paused).toBe('suspended');
  expect(first.state.tracks.map((t) => t.soundId)).toEqual(['noise_brown', 'tone_432']);
  expect(first.state.playing).toBe(false);

  const rebuilt = await page.evaluate(async () => {
    const { controller, engines } = window as unknown as PageGlobals;
    await controller.togglePlay();
    const oldContext = engines[0].context!;
    navigator.mediaDevices.dispatchEvent(new Event('devicechange'));
    await new Promise((resolve) => setTimeout(resolve, 200));
    await controller.waitForIdle();
    await new Promise((resolve) => setTimeout(resolve, 300));
    return {
      engines: engines.length,
      old: oldContext.state,
      fresh: engines[1].context!.state,
      playing: controller.getState().playing,
      stored: JSON.parse(localStorage.getItem('sonvale.v1.state')!),
    };
  });
  expect(rebuilt).toMatchObject({ engines: 2, old: 'closed', fresh: 'running', playing: true });
  expect(rebuilt.stored.mix.map((m: { soundId: string }) => m.soundId)).toEqual(['noise_brown', 'tone_432']);

  await page.reload();
  await page.waitForFunction(() => typeof window.SonvaleAudio !== 'undefined');
  await startMixer(page);
  const restored = await page.evaluate(async () => {
    const { controller, engines } = window as unknown as PageGlobals;
    await new Promise((resolve) => setTimeout(resolve, 50));
    return { tracks: controller.getState().tracks.map((t) => t.soundId), playing: controller.getState().playing, context: engines[0].context };
  });
  expect(restored).toEqual({ tracks: ['noise_brown', 'tone_432'], playing: false, context: null });
  await page.close();
});

it('leaves nothing sounding when a recording of the mix cannot load', async () => {
  const page = await harness.open();
  // White noise sounds as soon as it is added; the waves' file is not served.
  const mix = [
    { trackId: 'n', soundId: 'noise_white', volume: 0.3 },
    { trackId: 'w', soundId: 'nature_waves', volume: 0.2 },
  ];
  const preset = { id: 'p', name: 'P', tracks: mix.map(({ soundId, volume }) => ({ soundId, volume })), createdAt: 1, updatedAt: 1 };
  await page.evaluate((state) => localStorage.setItem('sonvale.v1.state', JSON.stringify(state)), {
    version: 1,
    globalVolume: 0.6,
    presets: [preset],
    mix,
  });
  await startMixer(page);
  const seen = await page.evaluate(async () => {
    const { controller, engines } = window as unknown as PageGlobals;
    await new Promise((resolve) => setTimeout(resolve, 50));
    const noiseId = () => controller.getState().tracks.find((t) => t.soundId === 'noise_white')?.trackId ?? '';
    const look = () => {
      const engine = engines[engines.length - 1];
      const state = controller.getState();
      return {
        context: engine.context?.state,
        holdsNoise: engine.hasTrack(noiseId()),
        playing: state.playing,
        mix: state.tracks.map((t) => t.soundId),
      };
    };
    await controller.togglePlay();
    const afterPlay = look();
    // Inside the program the tray's pause arrives here; its failure would go nowhere.
    await controller.setMixPlaying(false).catch(() => undefined);
    const afterPause = look();
    await controller.loadPreset('p');
    const afterPreset = look();
    const removed = noiseId();
    controller.removeFromMix(removed);
    return { afterPlay, afterPause, afterPreset, removedStillHeld: engines[engines.length - 1].hasTrack(removed) };
  });
  const silent = { context: 'suspended', holdsNoise: true, playing: false, mix: ['noise_white', 'nature_waves'] };
  expect(seen).toEqual({ afterPlay: silent, afterPause: silent, afterPreset: silent, removedStillHeld: false });
  await page.close();
});

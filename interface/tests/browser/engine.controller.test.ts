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
  engines: { context: AudioContext | null }[];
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

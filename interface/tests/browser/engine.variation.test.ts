// A varying track in Chromium's Web Audio: the rendered level follows the engine's own
// schedule, rendered offline to the sample and heard live through the controller across
// a pause, a rebuild and a preset load.
import { afterAll, beforeAll, expect, it } from 'vitest';
import { startEnginePage, type EnginePage } from './enginePage';
import { rms } from './engineSignal';

let harness: EnginePage;

beforeAll(async () => {
  harness = await startEnginePage();
});
afterAll(async () => harness?.close());

const RATE = 8000;
const QUANTUM = 128; // frames; the variation's gain takes one value per render quantum
const QUANTUM_S = QUANTUM / RATE;
const STEP_S = 0.4; // 25 render quanta at 8 kHz
const TRACK_GAIN = 0.5 * 0.6; // the track's volume under the default master volume

/** The gain a 1 kHz sine was played at in the render quantum from time `t`: its RMS over that quantum. */
function gainFrom(samples: number[], t: number): number {
  const start = Math.round(t * RATE);
  return (rms(samples, start, start + QUANTUM) * Math.SQRT2) / TRACK_GAIN;
}

it('offline: the level follows the schedule through a change of mode and into a new engine that takes the track over', async () => {
  const page = await harness.open();
  const runs = await page.evaluate(
    async ({ rate, step }) => {
      const kit = window.SonvaleAudio;
      const tone = { id: 'tone', name: '1 kHz', category: 'Tone', defaultVolume: 0.5, source: { kind: 'oscillator', waveform: 'sine', frequencyHz: 1000 } };
      const pause = () => new Promise((ok) => setTimeout(ok, 0));
      type Positions = ReturnType<InstanceType<typeof kit.AudioEngine>['variationPositions']>;
      async function render(seconds: number, variation: 'swell' | 'comeAndGo', carried: Positions | null, switchAt: number) {
        const context = new OfflineAudioContext(1, seconds * rate, rate);
        // Twenty times as fast: a minute of moves in three seconds, refilled every two.
        const engine = new kit.AudioEngine([tone as never], { createContext: () => context, variationTimescale: 0.05 });
        if (carried) engine.carryVariations(carried);
        await engine.ensureReady();
        await engine.addTrack('tone', { trackId: 't', volume: 0.5, variation });
        const scheduled: [number, number][] = [[0, engine.trackLevel('t')]];
        for (let t = step; t < seconds; t += step) {
          void context.suspend(t).then(async () => {
            if (Math.abs(context.currentTime - switchAt) < 1e-6) engine.setTrackVariation('t', 'comeAndGo');
            scheduled.push([context.currentTime, engine.trackLevel('t')]);
            // Ended wake-ups are handled before rendering goes on.
            await pause();
            await context.resume();
          });
        }
        const buffer = await context.startRendering();
        return {
          samples: Array.from(buffer.getChannelData(0)),
          scheduled,
          positions: engine.variationPositions(),
          endLevel: engine.trackLevel('t'),
        };
      }
      const first = await render(12, 'swell', null, 6);
      const second = await render(8, 'comeAndGo', first.positions, -1);
      return [first, second].map(({ samples, scheduled, endLevel }) => ({ samples, scheduled, endLevel }));
    },
    { rate: RATE, step: STEP_S },
  );

  for (const { samples, scheduled } of runs) {
    // Never above the slider's level, anywhere.
    expect(Math.max(...samples.map(Math.abs))).toBeLessThanOrEqual(TRACK_GAIN * 1.0001);
    // What is written is straight lines a knot apart; under the steepest fade's curve
    // (0.15 s at this pace) they stray from it by up to 0.017.
    const off = scheduled.filter(([t]) => t > 0).map(([t, level]) => Math.abs(gainFrom(samples, t) - level));
    expect(Math.max(...off)).toBeLessThan(0.02);
  }
  const [first, second] = runs;
  // The swell moved, and the change of mode at 6 s went on from its level without a step.
  const levels = first.scheduled.map(([, level]) => level);
  expect(Math.max(...levels) - Math.min(...levels)).toBeGreaterThan(0.1);
  // Coming and going begins with a fade up to the slider's level, as short as 0.15 s at this
  // pace: its first quanta cover a few per cent of the way, a step would cover all of it.
  const beforeSwitch = gainFrom(first.samples, 6 - QUANTUM_S);
  expect(Math.abs(gainFrom(first.samples, 6) - beforeSwitch)).toBeLessThan(0.01 + 0.1 * (1 - beforeSwitch));
  // The second engine started where the first one's schedule ended. Not against the first's
  // last quantum: in a fade as short as 0.15 s one quantum moves the level by up to 0.17.
  expect(Math.abs(gainFrom(second.samples, 0) - first.endLevel)).toBeLessThan(0.01);
  await page.close();
});

type Live = {
  controller: InstanceType<Window['SonvaleAudio']['MixerController']>;
  engines: unknown[];
  /** The gain the tone is heard at now (analyser on the output) and the level the engine says it scheduled. */
  listen(): [heard: number, scheduled: number];
  trackId(): string;
};

it('live: the heard level follows the schedule, holds through a pause and goes on through a rebuild and a preset load', async () => {
  const page = await harness.open();
  await page.evaluate(async () => {
    const kit = window.SonvaleAudio;
    const engines: unknown[] = [];
    const taps: AnalyserNode[] = [];
    const controller = new kit.MixerController({
      createEngine: () => {
        const engine = new kit.AudioEngine(kit.SOUNDS, {
          // The engine's output passes an analyser on its way out.
          createContext: () => {
            const context = new AudioContext();
            const tap = context.createAnalyser();
            tap.fftSize = 2048;
            tap.connect(context.destination);
            Object.defineProperty(context, 'destination', { value: tap });
            taps.push(tap);
            return context;
          },
          variationTimescale: 0.2,
        });
        engines.push(engine);
        return engine;
      },
    });
    controller.start();
    await controller.addSound('tone_432');
    const trackId = () => controller.getState().tracks[0].trackId;
    controller.updateVolume(trackId(), 0.5);
    controller.setVariation(trackId(), 'swell');
    const data = new Float32Array(2048);
    const live: Live = {
      controller,
      engines,
      trackId,
      listen() {
        taps[taps.length - 1].getFloatTimeDomainData(data);
        let sum = 0;
        for (const sample of data) sum += sample * sample;
        return [(Math.sqrt(sum / data.length) * Math.SQRT2) / (0.5 * 0.6), controller.trackLevel(trackId())];
      },
    };
    Object.assign(window, { live });
  });

  /** Listens every 100 ms for `ms`: the largest difference between heard and scheduled, and the loudest heard. */
  const follow = (ms: number) =>
    page.evaluate(async (ms) => {
      const { live } = window as unknown as { live: Live };
      const heard: [number, number][] = [];
      for (let waited = 0; waited < ms; waited += 100) {
        await new Promise((ok) => setTimeout(ok, 100));
        heard.push(live.listen());
      }
      return {
        off: Math.max(...heard.map(([h, s]) => Math.abs(h - s))),
        loudest: Math.max(...heard.map(([h]) => h)),
        spread: Math.max(...heard.map(([, s]) => s)) - Math.min(...heard.map(([, s]) => s)),
      };
    }, ms);
  const check = (run: { off: number; loudest: number }) => {
    expect(run.off).toBeLessThan(0.05);
    expect(run.loudest).toBeLessThan(1.02);
  };

  // A move the plan draws may be a small one: listen on, a few seconds at a time, until the
  // level has moved, checking the sound against the schedule all along.
  let moving = await follow(3000);
  check(moving);
  for (let more = 0; moving.spread <= 0.05 && more < 4; more++) {
    moving = await follow(3000);
    check(moving);
  }
  expect(moving.spread).toBeGreaterThan(0.05);

  const paused = await page.evaluate(async () => {
    const { live } = window as unknown as { live: Live };
    await live.controller.setMixPlaying(false);
    const atPause = live.controller.trackLevel(live.trackId());
    await new Promise((ok) => setTimeout(ok, 600));
    const later = live.controller.trackLevel(live.trackId());
    await live.controller.setMixPlaying(true);
    return { atPause, later, resumed: live.controller.trackLevel(live.trackId()) };
  });
  expect(paused.later).toBe(paused.atPause);
  expect(Math.abs(paused.resumed - paused.atPause)).toBeLessThan(0.02);
  check(await follow(1000));

  const rebuilt = await page.evaluate(async () => {
    const { live } = window as unknown as { live: Live };
    const before = live.controller.trackLevel(live.trackId());
    await live.controller.rebuildEngine();
    return { before, after: live.controller.trackLevel(live.trackId()), engines: live.engines.length };
  });
  expect(rebuilt.engines).toBe(2);
  expect(Math.abs(rebuilt.after - rebuilt.before)).toBeLessThan(0.05);
  check(await follow(1000));

  const loaded = await page.evaluate(async () => {
    const { live } = window as unknown as { live: Live };
    const { controller } = live;
    const oldId = live.trackId();
    controller.savePreset('P');
    const before = controller.trackLevel(oldId);
    await controller.loadPreset(controller.getState().presets[0].id);
    const track = controller.getState().tracks[0];
    return { before, after: controller.trackLevel(track.trackId), variation: track.variation, newId: track.trackId !== oldId };
  });
  expect(loaded).toMatchObject({ variation: 'swell', newId: true });
  expect(Math.abs(loaded.after - loaded.before)).toBeLessThan(0.05);
  check(await follow(1000));
  await page.close();
});

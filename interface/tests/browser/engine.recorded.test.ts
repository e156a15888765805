// Recorded sounds through the real fetch and MP3 decoder of Chromium: looping, the shared
// byte and decode caches (decoded sounds shared between contexts and handed over to a
// rebuilt engine), failed loads, and the track lifecycle around them.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page, Route } from 'playwright-core';
import { startEnginePage, type EnginePage } from './enginePage';
import { peak, rms, zeroCrossingFrequency } from './engineSignal';

const RATE = 44_100;
const RIVER = '/sounds/nature/river.mp3';
let harness: EnginePage;

beforeAll(async () => {
  harness = await startEnginePage();
});
afterAll(async () => harness?.close());

/** Counts the page's fetches and decodes from inside the page. */
async function countLoads(page: Page): Promise<void> {
  await page.evaluate(() => {
    const counts = { fetches: 0, decodes: 0 };
    (window as unknown as { loads: typeof counts }).loads = counts;
    const realFetch = window.fetch.bind(window);
    window.fetch = (input, init) => {
      counts.fetches++;
      return realFetch(input, init);
    };
    const realDecode = BaseAudioContext.prototype.decodeAudioData;
    BaseAudioContext.prototype.decodeAudioData = function (this: BaseAudioContext, data: ArrayBuffer) {
      counts.decodes++;
      return realDecode.call(this, data);
    };
  });
}

function loads(page: Page): Promise<{ fetches: number; decodes: number }> {
  return page.evaluate(() => (window as unknown as { loads: { fetches: number; decodes: number } }).loads);
}

describe('a recorded sound', () => {
  it('loops its decoded MP3 at the track volume', async () => {
    const page = await harness.open();
    const { samples, duration } = await page.evaluate(async (rate) => {
      const kit = window.SonvaleAudio;
      let duration = 0;
      const samples = await kit.renderEngine(2, rate, async (engine, context) => {
        engine.setGlobalVolume(1);
        await engine.ensureReady();
        await engine.addTrack('nature_river', { volume: 1 });
        duration = (await kit.loadAudioBuffer(context, '/sounds/nature/river.mp3')).duration;
      });
      return { samples, duration };
    }, RATE);
    expect(duration).toBeGreaterThan(0.45);
    expect(duration).toBeLessThan(0.6);
    // Inside the tone of the first, second and third pass through the buffer.
    for (const pass of [0, 1, 2]) {
      const from = Math.round((pass * duration + 0.15) * RATE);
      const to = Math.round((pass * duration + 0.4) * RATE);
      expect(zeroCrossingFrequency(samples, RATE, from, to)).toBeCloseTo(660, 0);
      expect(rms(samples, from, to)).toBeGreaterThan(0.3);
    }
    await page.close();
  });

  it('is fetched once and decoded once for two tracks of one context, and shared by a context of the same rate while they play', async () => {
    const page = await harness.open();
    await countLoads(page);
    const result = await page.evaluate(async (rate) => {
      const kit = window.SonvaleAudio;
      const counts = () => ({ ...(window as unknown as { loads: { fetches: number; decodes: number } }).loads });
      let second = counts();
      const samples = await kit.renderEngine(0.5, rate, async (engine) => {
        engine.setGlobalVolume(1);
        await engine.ensureReady();
        await Promise.all([
          engine.addTrack('nature_river', { trackId: 'one', volume: 0.25 }),
          engine.addTrack('nature_river', { trackId: 'two', volume: 0.25 }),
        ]);
        await kit.renderEngine(0.1, rate, async (other) => {
          await other.ensureReady();
          await other.addTrack('nature_river');
        });
        second = counts();
        // A context of another rate decodes its own.
        await kit.renderEngine(0.1, rate / 2, async (other) => {
          await other.ensureReady();
          await other.addTrack('nature_river');
        });
      });
      return { second, samples };
    }, RATE);
    expect(result.second).toEqual({ fetches: 1, decodes: 1 });
    expect(await loads(page)).toEqual({ fetches: 1, decodes: 2 });
    // Both tracks sound, in phase: twice the level of one.
    expect(peak(result.samples, RATE * 0.1, RATE * 0.4)).toBeCloseTo(0.5 * 0.5, 1);
    await page.close();
  });

  it('is handed over by a disposed engine to the next one, which lets go of what it does not play', async () => {
    const page = await harness.open();
    await countLoads(page);
    const result = await page.evaluate(async (rate) => {
      const kit = window.SonvaleAudio;
      const counts = () => ({ ...(window as unknown as { loads: { fetches: number; decodes: number } }).loads });
      // Two recordings: the fixture under two addresses.
      const river = kit.SOUNDS.find((sound) => sound.id === 'nature_river')!;
      const sounds = [river, { ...river, id: 'echo', source: { kind: 'file' as const, path: '/sounds/nature/river.mp3?echo' } }];
      const engineAt = () => new kit.AudioEngine(sounds, { createContext: () => new OfflineAudioContext(1, rate, rate) });
      const first = engineAt();
      await first.ensureReady();
      await first.addTrack('nature_river', { trackId: 'river' });
      await first.addTrack('echo', { trackId: 'echo' });
      await first.dispose();
      // The next engine is given only the river (a preset without the echo, say).
      const next = engineAt();
      await next.ensureReady();
      await next.addTrack('nature_river', { trackId: 'river' });
      const rebuilt = counts();
      next.releaseHandedOverSounds();
      const later = engineAt();
      await later.ensureReady();
      await later.addTrack('nature_river');
      await later.addTrack('echo');
      return { rebuilt, later: counts() };
    }, RATE);
    expect(result.rebuilt).toEqual({ fetches: 2, decodes: 2 });
    // The river still plays in the next engine; the echo went with no track left.
    expect(result.later).toEqual({ fetches: 2, decodes: 3 });
    await page.close();
  });

  it('is let go once no track plays it: adding it again decodes anew without fetching', async () => {
    const page = await harness.open();
    await countLoads(page);
    const seen = await page.evaluate(async (rate) => {
      const kit = window.SonvaleAudio;
      const counts = () => ({ ...(window as unknown as { loads: { fetches: number; decodes: number } }).loads });
      const seen: { fetches: number; decodes: number }[] = [];
      await kit.renderEngine(0.1, rate, async (engine) => {
        await engine.ensureReady();
        await engine.addTrack('nature_river', { trackId: 'one' });
        await engine.addTrack('nature_river', { trackId: 'two' });
        engine.removeTrack('one');
        await engine.addTrack('nature_river', { trackId: 'three' }); // "two" still plays it
        seen.push(counts());
        engine.removeTrack('two');
        engine.removeTrack('three');
        await engine.addTrack('nature_river', { trackId: 'four' });
        seen.push(counts());
      });
      return seen;
    }, RATE);
    expect(seen).toEqual([
      { fetches: 1, decodes: 1 },
      { fetches: 1, decodes: 2 },
    ]);
    await page.close();
  });

  it('a removed track\'s source lets go of its decoded sound; a playing one keeps it', async () => {
    const page = await harness.open();
    const held = await page.evaluate(async () => {
      const kit = window.SonvaleAudio;
      const context = new OfflineAudioContext(1, 4410, 44_100);
      const sources: AudioBufferSourceNode[] = [];
      const create = context.createBufferSource.bind(context);
      context.createBufferSource = () => {
        const source = create();
        sources.push(source);
        return source;
      };
      const engine = new kit.AudioEngine(kit.SOUNDS, { createContext: () => context });
      await engine.ensureReady();
      await engine.addTrack('nature_river', { trackId: 'gone' });
      await engine.addTrack('nature_river', { trackId: 'kept' });
      engine.removeTrack('gone');
      return sources.map((source) => source.buffer !== null);
    });
    expect(held).toEqual([false, true]);
    await page.close();
  });

  it.each([
    ['a bad status', (route: Route) => route.fulfill({ status: 500, body: 'no' }), `Failed to load audio: ${RIVER} (500)`],
    ['bytes that are no audio', (route: Route) => route.fulfill({ status: 200, body: 'not an mp3 at all' }), ''],
  ])('after %s is fetched again on the next request', async (_, fail, message) => {
    const page = await harness.open();
    let requests = 0;
    await page.route(`**${RIVER}`, async (route) => {
      requests++;
      if (requests === 1) await fail(route);
      else await route.fallback();
    });
    const outcome = await page.evaluate(async () => {
      const kit = window.SonvaleAudio;
      const context = new OfflineAudioContext(1, 4410, 44_100);
      const engine = new kit.AudioEngine(kit.SOUNDS, { createContext: () => context });
      await engine.ensureReady();
      let error = '';
      try {
        await engine.addTrack('nature_river', { trackId: 'r' });
      } catch (failure) {
        error = failure instanceof Error ? failure.message : String(failure);
      }
      const afterFailure = engine.hasTrack('r');
      const track = await engine.addTrack('nature_river', { trackId: 'r' });
      return { error, afterFailure, track, now: engine.hasTrack('r') };
    });
    expect(outcome.error).not.toBe('');
    if (message) expect(outcome.error).toBe(message);
    expect(outcome.afterFailure).toBe(false);
    expect(outcome.track).toEqual({ trackId: 'r', soundId: 'nature_river', name: '溪流', volume: Math.fround(0.18) });
    expect(outcome.now).toBe(true);
    expect(requests).toBe(2);
    await page.close();
  });
});

describe('the track lifecycle', () => {
  it('refuses before it is ready, replaces a live id, ignores unknown ids, and falls silent when disposed', async () => {
    const page = await harness.open();
    const result = await page.evaluate(async (rate) => {
      const kit = window.SonvaleAudio;
      const messages: string[] = [];
      const attempt = async (run: () => Promise<unknown>) => {
        try {
          await run();
        } catch (failure) {
          messages.push((failure as Error).message);
        }
      };
      const context = new OfflineAudioContext(1, rate / 2, rate);
      const engine = new kit.AudioEngine(kit.SOUNDS, { createContext: () => context });
      await attempt(() => engine.addTrack('tone_432'));
      await engine.setPlaying(true);
      const playingBeforeReady = engine.playing;
      engine.setGlobalVolume(1);
      await engine.ensureReady();
      await attempt(() => engine.addTrack('no_such_sound'));
      await engine.addTrack('tone_432', { trackId: 'x', volume: 0.5 });
      const replaced = await engine.addTrack('tone_528', { trackId: 'x', volume: 0.5 });
      engine.removeTrack('nope');
      engine.setTrackVolume('nope', 1);
      const samples = Array.from((await context.startRendering()).getChannelData(0));
      await engine.dispose();
      return { messages, playingBeforeReady, replaced, samples, afterDispose: engine.hasTrack('x') };
    }, RATE);
    expect(result.messages).toEqual(['Audio engine not ready. Call ensureReady() first.', 'Unknown sound: no_such_sound']);
    expect(result.playingBeforeReady).toBe(true);
    expect(result.replaced).toEqual({ trackId: 'x', soundId: 'tone_528', name: '纯音 528Hz', volume: 0.5 });
    // Only the replacement sounds: one 528 Hz sine at half scale, not two tones.
    expect(zeroCrossingFrequency(result.samples, RATE)).toBeCloseTo(528, 0);
    expect(peak(result.samples)).toBeCloseTo(0.5, 2);
    expect(result.afterDispose).toBe(false);
    await page.close();
  });

  // A device change rebuilds the engine at any moment, perhaps while a sound loads. A
  // source started on the closed context would keep its decoded sound for good.
  it.each([
    ['before its decode starts', false],
    ['while it decodes', true],
  ])('an engine disposed %s starts nothing and keeps nothing of the sound, and still returns the track', async (_, midDecode) => {
    const page = await harness.open();
    await countLoads(page);
    const result = await page.evaluate(
      async ({ rate, midDecode }) => {
        const kit = window.SonvaleAudio;
        const loads = (window as unknown as { loads: { decodes: number } }).loads;
        const startedOn: BaseAudioContext[] = [];
        const start = AudioBufferSourceNode.prototype.start;
        AudioBufferSourceNode.prototype.start = function (this: AudioBufferSourceNode, ...args: [number?, number?, number?]) {
          startedOn.push(this.context);
          return start.apply(this, args);
        };
        const engineAt = () => new kit.AudioEngine(kit.SOUNDS, { createContext: () => new OfflineAudioContext(1, rate, rate) });
        const first = engineAt();
        await first.ensureReady();
        const closing = first.context;
        // Mid-decode: disposed the moment its decode begins.
        let disposedMidDecode!: (disposing: Promise<void>) => void;
        const midDecodeDisposal = new Promise<Promise<void>>((ok) => (disposedMidDecode = ok));
        const decode = BaseAudioContext.prototype.decodeAudioData;
        BaseAudioContext.prototype.decodeAudioData = function (this: BaseAudioContext, data: ArrayBuffer) {
          const decoding = decode.call(this, data);
          if (midDecode && this === closing) disposedMidDecode(first.dispose());
          return decoding;
        };
        const adding = first.addTrack('nature_river', { trackId: 'late' });
        await (midDecode ? await midDecodeDisposal : first.dispose());
        const track = await adding;
        const later = engineAt();
        await later.ensureReady();
        await later.addTrack('nature_river');
        return {
          track,
          has: first.hasTrack('late'),
          startedOnClosed: startedOn.filter((context) => context === closing).length,
          decodes: loads.decodes,
        };
      },
      { rate: RATE, midDecode },
    );
    expect(result).toEqual({
      track: { trackId: 'late', soundId: 'nature_river', name: '溪流', volume: Math.fround(0.18) },
      has: false,
      startedOnClosed: 0,
      // The later engine decodes the sound again: the disposed one held none of it.
      decodes: 2,
    });
    await page.close();
  });

  it('stops every track when disposed and closes a real context', async () => {
    const page = await harness.open();
    const result = await page.evaluate(async () => {
      const kit = window.SonvaleAudio;
      const engine = new kit.AudioEngine(kit.SOUNDS);
      await engine.ensureReady();
      const context = engine.context as AudioContext;
      await engine.addTrack('noise_white', { trackId: 'n' });
      await engine.setPlaying(false);
      const suspended = context.state;
      await engine.setPlaying(true);
      const running = context.state;
      await engine.dispose();
      return { suspended, running, closed: context.state, has: engine.hasTrack('n'), context: engine.context };
    });
    expect(result).toEqual({ suspended: 'suspended', running: 'running', closed: 'closed', has: false, context: null });
    await page.close();
  });
});

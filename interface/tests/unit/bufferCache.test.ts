// The compressed bytes of a recording stay a few seconds after their last decode, so a
// sound decoded again at once (by an engine of another rate) is not fetched again, and
// then go, so the cache does not grow with use.
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { loadAudioBuffer, releaseAudioBuffers } from '../../src/audio/bufferCache';

const fetches = vi.fn(async (_url: string) => ({ status: 200, arrayBuffer: async () => new ArrayBuffer(8) }));

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('fetch', fetches);
  fetches.mockClear();
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

/**
 * Decodes the sound in a context that then closes: no decoded copy is left, so the next
 * decode needs the compressed bytes again.
 */
async function decodeAndClose(url: string): Promise<void> {
  const context = { sampleRate: 48_000, decodeAudioData: async () => ({}) as AudioBuffer } as unknown as BaseAudioContext;
  await loadAudioBuffer(context, url);
  releaseAudioBuffers(context);
}

it('keeps the bytes for five seconds after the last decode of them, then fetches again', async () => {
  const url = 'sonvale-file://localhost/sounds/river.mp3';
  await decodeAndClose(url);
  expect(fetches).toHaveBeenCalledTimes(1);

  // Each decode starts the five seconds again.
  for (let decode = 0; decode < 2; decode++) {
    await vi.advanceTimersByTimeAsync(4_900);
    await decodeAndClose(url);
    expect(fetches).toHaveBeenCalledTimes(1);
  }

  await vi.advanceTimersByTimeAsync(5_000);
  await decodeAndClose(url);
  expect(fetches).toHaveBeenCalledTimes(2);
});

it('lets the bytes of one sound go on its own time, not another sound\'s', async () => {
  const rain = 'sonvale-file://localhost/sounds/rain.mp3';
  const birds = 'sonvale-file://localhost/sounds/birds.mp3';
  await decodeAndClose(rain);
  await vi.advanceTimersByTimeAsync(2_500);
  await decodeAndClose(birds);
  await vi.advanceTimersByTimeAsync(2_600);
  await decodeAndClose(rain);
  await decodeAndClose(birds);
  expect(fetches.mock.calls.map(([url]) => url)).toEqual([rain, birds, rain]);
});

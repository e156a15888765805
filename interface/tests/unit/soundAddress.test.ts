// Path resolution inside and outside the host, through the real host bridge with a
// stand-in for the host's side of it.
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { clampVolume, newTrackId, resolveSoundUrl, setSoundsDir } from '../../src/audio';
import { convertFileSrc } from '../../src/host';

type Reply = { ok: true; value: unknown } | { ok: false; error: string };
let answer: (op: string, args: Record<string, unknown>) => Reply = () => ({ ok: false, error: 'no host' });
let inHost = false;
const requests: string[] = [];

beforeAll(() => {
  const bridge = {
    receive: null as ((message: string) => void) | null,
    post(text: string) {
      const message = JSON.parse(text);
      requests.push(message.op);
      const reply = answer(message.op, message.args);
      queueMicrotask(() => bridge.receive?.(JSON.stringify({ kind: 'reply', id: message.id, ...reply })));
    },
  };
  // The bridge attaches itself to the first host object it meets, so there is one for the file.
  Object.defineProperty(globalThis, 'window', {
    configurable: true,
    get: () => (inHost ? { __SONVALE_HOST__: bridge } : {}),
  });
});

afterEach(() => {
  inHost = false;
  setSoundsDir(null);
  requests.length = 0;
});

describe('resolving a catalogue path', () => {
  it('returns the path unchanged in a plain browser', async () => {
    setSoundsDir('/home/u/sounds');
    expect(await resolveSoundUrl('/sounds/nature/river.mp3')).toBe('/sounds/nature/river.mp3');
  });

  it.each([
    ['/home/u/sounds', '/sounds/nature/river.mp3', '/home/u/sounds/nature/river.mp3'],
    ['/home/u/sounds/', 'sounds/rain/thunder.mp3', '/home/u/sounds/rain/thunder.mp3'],
    ['/home/u/sounds', '/sounds/rain/thunder.mp3', '/home/u/sounds/rain/thunder.mp3'],
    ['C:\\Data\\sounds\\', '/sounds/nature/river.mp3', 'C:\\Data\\sounds\\nature\\river.mp3'],
    ['C:\\Data\\sounds', '/sounds/alarm.mp3', 'C:\\Data\\sounds\\alarm.mp3'],
  ])('joins %s and %s into %s', async (dir, path, file) => {
    inHost = true;
    setSoundsDir(dir);
    expect(await resolveSoundUrl(path)).toBe(convertFileSrc(file));
  });

  it.each(['/other/x.mp3', '/sounds/', 'sounds/', 'river.mp3'])('leaves %s outside the library unchanged', async (path) => {
    inHost = true;
    setSoundsDir('/home/u/sounds');
    expect(await resolveSoundUrl(path)).toBe(path);
  });

  it("falls back to the host's path services without a reported directory", async () => {
    inHost = true;
    answer = (op, args) =>
      op === 'path.appDataDir'
        ? { ok: true, value: '/data/app' }
        : { ok: true, value: (args.parts as string[]).join('/') };
    expect(await resolveSoundUrl('/sounds/nature/river.mp3')).toBe(convertFileSrc('/data/app/sounds/nature/river.mp3'));
    expect(requests).toEqual(['path.appDataDir', 'path.join']);
  });

  it('uses the unresolved path when the host cannot say where its data lives', async () => {
    inHost = true;
    answer = () => ({ ok: false, error: 'no data directory' });
    expect(await resolveSoundUrl('/sounds/nature/river.mp3')).toBe('/sounds/nature/river.mp3');
  });
});

it.each([
  [NaN, 0],
  [-0.5, 0],
  [1.5, 1],
  [0.3, 0.3],
  [1, 1],
  [0, 0],
])('clampVolume(%s) is %s', (value, clamped) => {
  expect(clampVolume(value)).toBe(clamped);
});

it('makes track ids from time and chance where no UUID generator exists', () => {
  const uuid = newTrackId();
  expect(uuid).toMatch(/^[0-9a-f-]{36}$/);
  const crypto = globalThis.crypto;
  Object.defineProperty(globalThis, 'crypto', { configurable: true, value: undefined });
  try {
    const fallback = newTrackId();
    expect(fallback).toMatch(/^[0-9a-f]+-[0-9a-f]*$/);
    expect(parseInt(fallback.split('-')[0], 16)).toBeGreaterThan(Date.now() - 10_000);
    expect(newTrackId()).not.toBe(fallback);
  } finally {
    Object.defineProperty(globalThis, 'crypto', { configurable: true, value: crypto });
  }
});

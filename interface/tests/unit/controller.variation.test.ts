// The living mix in the controller: a track's mode is part of the mix, stored with it and
// with presets, and survives whatever gives the mix a new engine, where each varying track
// goes on from the position its level had reached.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settle, startController, type Harness } from './support/harness';

const mix = [
  { trackId: 'a', soundId: 'nature_river', volume: 0.3, variation: 'swell' },
  { trackId: 'b', soundId: 'noise_pink', volume: 0.2, variation: 'comeAndGo' },
  { trackId: 'c', soundId: 'noise_white', volume: 0.25 },
];
const stored = { state: { version: 1, globalVolume: 0.5, presets: [], mix } };

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const modes = (h: Harness) => h.controller.getState().tracks.map((track) => track.variation ?? 'steady');
const savedState = (h: Harness) => h.host.file.state as { mix: unknown[]; presets: { tracks: unknown[] }[] };

it('takes the stored modes, plays them, and a change reaches the engine and the store', async () => {
  const h = await startController({ file: stored });
  expect(modes(h)).toEqual(['swell', 'comeAndGo', 'steady']);
  await h.controller.setMixPlaying(true);
  expect([...h.engine().varying].map(([id, position]) => [id, position.plan.mode])).toEqual([
    ['a', 'swell'],
    ['b', 'comeAndGo'],
  ]);

  h.controller.setVariation('a', 'steady');
  h.controller.setVariation('c', 'comeAndGo');
  expect(modes(h)).toEqual(['steady', 'comeAndGo', 'comeAndGo']);
  expect([...h.engine().varying.keys()]).toEqual(['b', 'c']);
  await vi.advanceTimersByTimeAsync(250);
  expect(savedState(h).mix).toEqual([
    { trackId: 'a', soundId: 'nature_river', volume: 0.3 },
    { trackId: 'b', soundId: 'noise_pink', volume: 0.2, variation: 'comeAndGo' },
    { trackId: 'c', soundId: 'noise_white', volume: 0.25, variation: 'comeAndGo' },
  ]);
});

it('a rebuild keeps every mode, each varying track going on from where its level stood', async () => {
  const h = await startController({ file: stored });
  await h.controller.setMixPlaying(true);
  const old = h.engine();
  const positions = new Map(old.varying);
  await h.controller.rebuildEngine();
  expect(h.engines).toHaveLength(2);
  expect(h.engine().varying).toEqual(positions);
  expect(h.engine().varying.get('a')).toBe(positions.get('a'));
  // A mode changed while the new engine loaded still arrives.
  h.rules.delayMs.set('noise_white', 300);
  const rebuilt = h.controller.rebuildEngine();
  await settle();
  h.controller.setVariation('c', 'swell');
  await vi.advanceTimersByTimeAsync(400);
  await rebuilt;
  expect([...h.engine().varying.keys()]).toEqual(['a', 'b', 'c']);
});

describe('presets', () => {
  it('keep the modes they were saved with; a loaded sound varying in the same mode goes on from where it stood', async () => {
    const h = await startController({ file: stored });
    await h.controller.setMixPlaying(true);
    h.controller.savePreset('Night');
    await vi.advanceTimersByTimeAsync(250);
    expect(savedState(h).presets[0].tracks).toEqual([
      { soundId: 'nature_river', volume: 0.3, variation: 'swell' },
      { soundId: 'noise_pink', volume: 0.2, variation: 'comeAndGo' },
      { soundId: 'noise_white', volume: 0.25 },
    ]);
    const presetId = h.controller.getState().presets[0].id;
    h.controller.setVariation('b', 'swell');
    const before = new Map(h.engine().varying);

    await h.controller.loadPreset(presetId);
    const tracks = h.controller.getState().tracks;
    expect(modes(h)).toEqual(['swell', 'comeAndGo', 'steady']);
    expect(tracks.map((track) => track.trackId)).not.toContain('a');
    const fresh = h.engine().varying;
    // The river varied in the same mode: it goes on. The pink noise changed mode: it starts over.
    expect(fresh.get(tracks[0].trackId)).toBe(before.get('a'));
    expect(fresh.get(tracks[1].trackId)).not.toBe(before.get('b'));
    expect(fresh.get(tracks[1].trackId)?.plan.mode).toBe('comeAndGo');
  });
});

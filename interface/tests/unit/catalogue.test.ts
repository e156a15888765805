import { describe, expect, it } from 'vitest';
import { CATEGORY_LABELS, CATEGORY_ORDER, SOUNDS, groupByCategory, type SoundDefinition } from '../../src/catalogue';

describe('the sound catalogue', () => {
  it('holds 87 entries with distinct ids, names and file paths', () => {
    expect(SOUNDS).toHaveLength(87);
    expect(new Set(SOUNDS.map((s) => s.id)).size).toBe(87);
    expect(new Set(SOUNDS.map((s) => s.name)).size).toBe(87);
    const paths = SOUNDS.flatMap((s) => (s.source.kind === 'file' ? [s.source.path] : []));
    expect(paths).toHaveLength(82);
    expect(new Set(paths).size).toBe(82);
    for (const path of paths) expect(path).toMatch(/^\/sounds\/((nature|rain|animals|urban|places|transport|things)\/)?[a-z-]+\.mp3$/);
  });

  it('groups into the nine categories in order, by category field and not by id prefix', () => {
    const groups = groupByCategory(SOUNDS);
    expect(groups.map(([key]) => key)).toEqual([...CATEGORY_ORDER]);
    expect(groups.map(([, sounds]) => sounds.length)).toEqual([12, 8, 16, 7, 16, 6, 17, 3, 2]);
    const members = new Map(groups.map(([key, sounds]) => [key, sounds.map((s) => s.id)]));
    expect(members.get('Places')![0]).toBe('urban_cafe');
    expect(members.get('Rain')!.slice(0, 3)).toEqual(['nature_rain_light', 'nature_rain_heavy', 'nature_thunder']);
    // Each group keeps catalogue order.
    for (const [, sounds] of groups) {
      const positions = sounds.map((s) => SOUNDS.indexOf(s));
      expect(positions).toEqual([...positions].sort((a, b) => a - b));
    }
    for (const key of CATEGORY_ORDER) expect(CATEGORY_LABELS[key]).toBeTruthy();
  });

  it('puts unknown categories after the known ones in first-met order, and groups nothing from nothing', () => {
    const extra = (id: string, category: string): SoundDefinition => ({
      id,
      name: id,
      category,
      source: { kind: 'noise', color: 'white' },
      defaultVolume: 0.5,
    });
    const tone = SOUNDS.find((s) => s.id === 'tone_432')!;
    const groups = groupByCategory([extra('a', 'Zeta'), tone, extra('b', 'Alpha'), extra('c', 'Zeta')]);
    expect(groups.map(([key, sounds]) => [key, sounds.map((s) => s.id)])).toEqual([
      ['Tone', ['tone_432']],
      ['Zeta', ['a', 'c']],
      ['Alpha', ['b']],
    ]);
    expect(groupByCategory([])).toEqual([]);
  });

  it('describes the synthesised entries completely and keeps default volumes in range', () => {
    const byId = new Map(SOUNDS.map((s) => [s.id, s]));
    expect(byId.get('noise_pink')!.source).toEqual({ kind: 'noise', color: 'pink' });
    expect(byId.get('tone_528')!.source).toEqual({ kind: 'oscillator', waveform: 'sine', frequencyHz: 528 });
    expect(byId.get('things_alarm')!.source).toEqual({ kind: 'file', path: '/sounds/alarm.mp3' });
    const volumes = SOUNDS.map((s) => s.defaultVolume);
    expect(Math.max(...volumes)).toBe(0.35);
    expect(Math.min(...volumes)).toBe(0.08);
    expect(SOUNDS.filter((s) => s.defaultVolume === 0.35).map((s) => s.id)).toEqual(['noise_white', 'noise_pink', 'noise_brown']);
    expect(SOUNDS.filter((s) => s.defaultVolume === 0.08).map((s) => s.id)).toEqual(['tone_432', 'tone_528']);
    expect(byId.get('nature_river')!.defaultVolume).toBe(0.18);
  });
});

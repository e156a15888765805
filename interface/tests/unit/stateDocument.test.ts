import { describe, expect, it } from 'vitest';
import { buildStateDocument, readStateDocument } from '../../src/controller/stateDocument';

const preset = { id: 'p1', name: 'Night', tracks: [{ soundId: 'noise_pink', volume: 0.3 }], createdAt: 1, updatedAt: 2 };
const entry = { trackId: 't1', soundId: 'noise_white', volume: 0.5 };

describe('reading a stored document', () => {
  it.each([
    ['null', null],
    ['an array', []],
    ['a number', 3],
    ['a text', 'state'],
    ['an object without version', {}],
    ['version 2', { version: 2, globalVolume: 0.4, presets: [], mix: [] }],
    ['version "1"', { version: '1', globalVolume: 0.4, presets: [], mix: [] }],
  ])('cannot read %s at all', (_, value) => {
    expect(readStateDocument(value)).toBeNull();
  });

  it('takes a sound version-1 document as stored, volume 1.4 included', () => {
    const stored = { version: 1, globalVolume: 1.4, presets: [preset], mix: [entry] };
    expect(readStateDocument(stored)).toEqual(stored);
  });

  it.each([
    ['missing members', { version: 1 }, { globalVolume: 0.6, presets: [], mix: [] }],
    ['mistyped members', { version: 1, globalVolume: '0.3', presets: {}, mix: 'x' }, { globalVolume: 0.6, presets: [], mix: [] }],
    [
      'bad entries among good ones',
      {
        version: 1,
        globalVolume: 0.2,
        presets: [null, { ...preset, id: 7 }, { ...preset, createdAt: undefined }, preset, { ...preset, tracks: 'x' }],
        mix: [entry, { ...entry, volume: '1' }, { trackId: 't2' }, 5],
      },
      { globalVolume: 0.2, presets: [preset], mix: [entry] },
    ],
    [
      'a preset with a bad track entry',
      { version: 1, presets: [{ ...preset, tracks: [{ soundId: 'x' }, ...preset.tracks, null] }] },
      { globalVolume: 0.6, presets: [preset], mix: [] },
    ],
  ])('reads %s member by member', (_, stored, expected) => {
    expect(readStateDocument(stored)).toEqual({ version: 1, ...expected });
  });
});

it('writes members in their fixed order with volumes at full precision', () => {
  const shuffled = { updatedAt: 2, tracks: [{ volume: 0.3, soundId: 'noise_pink', extra: 1 }], createdAt: 1, name: 'Night', id: 'p1' };
  const document = buildStateDocument(0.5, [shuffled], [{ name: '溪流', volume: Math.fround(0.18), soundId: 'nature_river', trackId: 't1' }]);
  expect(JSON.stringify(document)).toBe(
    '{"version":1,"globalVolume":0.5,' +
      '"presets":[{"id":"p1","name":"Night","tracks":[{"soundId":"noise_pink","volume":0.3}],"createdAt":1,"updatedAt":2}],' +
      '"mix":[{"trackId":"t1","soundId":"nature_river","volume":0.18000000715255737}]}',
  );
});

describe('track modes', () => {
  const steadyText =
    '{"version":1,"globalVolume":0.6,"presets":[{"id":"p1","name":"Night","tracks":[{"soundId":"noise_pink","volume":0.3}],"createdAt":1,"updatedAt":2}],' +
    '"mix":[{"trackId":"t1","soundId":"noise_white","volume":0.5}]}';

  it('a steady mix is written without the member, byte for byte as before modes existed', () => {
    const steady = { ...entry, name: '白噪声', variation: 'steady' as const };
    expect(JSON.stringify(buildStateDocument(0.6, [preset], [steady]))).toBe(steadyText);
    expect(JSON.stringify(buildStateDocument(0.6, [preset], [{ ...entry, name: '白噪声' }]))).toBe(steadyText);
  });

  it('a varying mix and preset round-trip, the mode written last', () => {
    const varied = { ...preset, tracks: [{ soundId: 'noise_pink', volume: 0.3, variation: 'comeAndGo' as const }] };
    const document = buildStateDocument(0.6, [varied], [{ ...entry, name: '白噪声', variation: 'swell' }]);
    const text = JSON.stringify(document);
    expect(text).toContain('"tracks":[{"soundId":"noise_pink","volume":0.3,"variation":"comeAndGo"}]');
    expect(text).toContain('"mix":[{"trackId":"t1","soundId":"noise_white","volume":0.5,"variation":"swell"}]');
    expect(readStateDocument(JSON.parse(text))).toEqual(document);
  });

  it('an unknown mode is read as steady', () => {
    const stored = JSON.parse(steadyText.replace('"volume":0.5}', '"volume":0.5,"variation":"flicker"}').replace('"volume":0.3}', '"volume":0.3,"variation":null}'));
    expect(JSON.stringify(readStateDocument(stored))).toBe(steadyText);
  });
});

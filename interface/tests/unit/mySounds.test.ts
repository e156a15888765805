import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { findSound, mySoundId, setMySounds } from '../../src/catalogue';
import { catalogueName } from '../../src/controller/catalogueName';
import { MY_SOUNDS_KEY, MySounds } from '../../src/controller/MySounds';
import { FakeHost } from './support/fakeHost';

/** Files the folder holds, by name, for the page's fetches; anything else is 403 as the host answers. */
let folder: Map<string, string>;

beforeEach(() => {
  folder = new Map();
  setMySounds([]);
  vi.stubGlobal('fetch', async (url: string) => {
    const name = url.replace('/my-sounds/', '');
    const bytes = folder.get(name);
    return bytes === undefined ? new Response('', { status: 403 }) : new Response(bytes);
  });
});
afterEach(() => vi.unstubAllGlobals());

function setUp(outcomes: unknown[] = []) {
  const host = new FakeHost();
  const removed: string[] = [];
  const takenOutOfMix: string[] = [];
  host.commands.set('add_my_sounds', async () => outcomes.shift());
  host.commands.set('remove_my_sound', async (args) => {
    removed.push(String(args?.file));
    folder.delete(String(args?.file));
    return null;
  });
  // "Decoding" a file: its text says what it holds.
  const measure = vi.fn(async (bytes: ArrayBuffer) => {
    const text = new TextDecoder().decode(bytes);
    if (text === 'damaged') throw new Error('does not decode');
    return { gain: Number(text), crossfadeSeam: false };
  });
  const sounds = new MySounds(host, () => host.HostStore.load('sonvale.v1.json'), {
    changed: () => {},
    removeFromMix: (soundId) => takenOutOfMix.push(soundId),
    measure,
  });
  return { host, sounds, removed, takenOutOfMix, measure };
}

describe("the user's own sounds", () => {
  it('takes in what decodes, gives the host back what does not, and keeps the list beside the state', async () => {
    folder.set('aaaa.mp3', '2');
    folder.set('bbbb.ogg', 'damaged');
    const { host, sounds, removed } = setUp([
      { added: [{ file: 'aaaa.mp3', name: '雨' }, { file: 'bbbb.ogg', name: '坏' }], errors: ['文件过大：大.wav'] },
    ]);
    await sounds.add();

    expect(sounds.messages).toEqual(['文件过大：大.wav', '无法解码：坏']);
    expect(removed).toEqual(['bbbb.ogg']);
    expect(host.file[MY_SOUNDS_KEY]).toEqual([{ file: 'aaaa.mp3', name: '雨', gain: 2, crossfadeSeam: false }]);
    expect('state' in host.file).toBe(false);
    const definition = findSound(mySoundId('aaaa.mp3'));
    expect(definition?.source).toEqual({ kind: 'file', path: '/my-sounds/aaaa.mp3', gain: 2, crossfadeSeam: false });
  });

  it('is one sound when the same file comes twice, measured once, and says so', async () => {
    folder.set('aaaa.mp3', '1');
    const outcome = { added: [{ file: 'aaaa.mp3', name: '雨' }], errors: [] };
    const { sounds, measure } = setUp([outcome, outcome]);
    await sounds.add();
    expect(sounds.messages).toEqual([]);
    sounds.rename('aaaa.mp3', '窗外的雨');
    await sounds.add();
    expect(sounds.sounds.map((sound) => sound.file)).toEqual(['aaaa.mp3']);
    expect(measure).toHaveBeenCalledTimes(1);
    expect(sounds.messages).toEqual(['已在我的声音里：窗外的雨']);
  });

  it('tells apart different files of one name by their extension, then by number', async () => {
    for (const file of ['aaaa.ogg', 'bbbb.flac', 'cccc.flac', 'dddd.wav']) folder.set(file, '1');
    const { sounds } = setUp([
      { added: [{ file: 'aaaa.ogg', name: 'tone' }, { file: 'bbbb.flac', name: 'tone' }], errors: [] },
      { added: [{ file: 'cccc.flac', name: 'tone' }, { file: 'dddd.wav', name: 'hum' }], errors: [] },
    ]);
    await sounds.add();
    await sounds.add();
    expect(sounds.sounds.map((sound) => sound.name)).toEqual(['tone', 'tone.flac', 'tone.flac 2', 'hum']);
  });

  it('shows a file gone from the folder as missing and leaves it out of mixes and presets until it comes back', async () => {
    folder.set('aaaa.mp3', '1');
    const { host, sounds } = setUp([{ added: [{ file: 'bbbb.mp3', name: '风扇' }], errors: [] }]);
    host.file[MY_SOUNDS_KEY] = [
      { file: 'aaaa.mp3', name: '雨', gain: 1, crossfadeSeam: false },
      { file: 'bbbb.mp3', name: '风扇', gain: 0.5, crossfadeSeam: true },
      { file: 7, name: 'not a sound' },
    ];
    await sounds.load();
    expect(sounds.sounds.map((sound) => sound.name)).toEqual(['雨', '风扇']);
    expect([...sounds.missing]).toEqual(['bbbb.mp3']);
    expect(catalogueName(mySoundId('aaaa.mp3'))).toBe('雨');
    expect(catalogueName(mySoundId('bbbb.mp3'))).toBeUndefined();

    // Taking the same file in again brings it back.
    folder.set('bbbb.mp3', '0.5');
    await sounds.add();
    expect([...sounds.missing]).toEqual([]);
    expect(catalogueName(mySoundId('bbbb.mp3'))).toBe('风扇');
  });

  it('renames, and removes: out of the mix, its file deleted, the list saved without it', async () => {
    folder.set('aaaa.mp3', '1');
    const { host, sounds, removed, takenOutOfMix } = setUp([{ added: [{ file: 'aaaa.mp3', name: '雨' }], errors: [] }]);
    await sounds.add();
    sounds.rename('aaaa.mp3', '  窗外的雨 ');
    expect(catalogueName(mySoundId('aaaa.mp3'))).toBe('窗外的雨');
    await sounds.remove('aaaa.mp3');
    expect(takenOutOfMix).toEqual([mySoundId('aaaa.mp3')]);
    expect(removed).toEqual(['aaaa.mp3']);
    expect(host.file[MY_SOUNDS_KEY]).toEqual([]);
    expect(findSound(mySoundId('aaaa.mp3'))).toBeUndefined();
  });

  it("hands a drop's files to the host with the import, for a host that reads them from the message", async () => {
    folder.set('aaaa.mp3', '1');
    const { host, sounds } = setUp();
    const handed: unknown[] = [];
    host.commands.set('import_dropped_sounds', async (_, files) => {
      handed.push(files);
      return { added: [{ file: 'aaaa.mp3', name: '雨' }], errors: [] };
    });
    const files = [new File(['x'], 'rain.mp3')];
    await sounds.importDropped(files);
    expect(handed).toEqual([files]);
    expect(sounds.sounds.map((sound) => sound.name)).toEqual(['雨']);
  });

  it('does nothing in a plain browser', async () => {
    const { host, sounds } = setUp([{ added: [{ file: 'aaaa.mp3', name: '雨' }], errors: [] }]);
    host.desktop = false;
    await sounds.load();
    await sounds.add();
    expect(sounds.sounds).toEqual([]);
    expect(host.openedStores).toEqual([]);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { UI_PRESETS } from '../../src/host/trayContract';
import { MixerController } from '../../src/controller';
import { FakeEngine } from './support/fakeEngine';
import { startController } from './support/harness';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const preset = { id: 'p1', name: 'Mixed', tracks: [{ soundId: 'gone_sound', volume: 0.2 }], createdAt: 5, updatedAt: 6 };
const defaultDocument = { version: 1, globalVolume: 0.6, presets: [], mix: [] };

describe('inside the host', () => {
  it('writes the default document 250 ms after a first start, and nothing before', async () => {
    const h = await startController();
    expect(h.host.openedStores).toEqual(['sonvale.v1.json']);
    await vi.advanceTimersByTimeAsync(249);
    expect(h.host.writes).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.host.file.state).toEqual(defaultDocument);
    expect(h.host.openedStores).toHaveLength(1);
  });

  it('drops unknown sounds from the mix but keeps them in presets, and takes volumes beyond 0..1 as the nearest end', async () => {
    const h = await startController({
      file: {
        state: {
          version: 1,
          globalVolume: 1.4,
          presets: [preset],
          mix: [
            { trackId: 't1', soundId: 'gone_sound', volume: 0.5 },
            { trackId: 't2', soundId: 'noise_white', volume: -3 },
            { trackId: 't3', soundId: 'noise_pink', volume: 2 },
          ],
        },
      },
    });
    const state = h.controller.getState();
    expect(state.globalVolume).toBe(1);
    expect(h.engine().masterGain).toBe(1);
    expect(state.tracks).toEqual([
      { trackId: 't2', soundId: 'noise_white', name: '白噪声', volume: 0 },
      { trackId: 't3', soundId: 'noise_pink', name: '粉噪声', volume: 1 },
    ]);
    expect(state.presets).toEqual([preset]);
    h.controller.setMasterVolume(0.5);
    await vi.advanceTimersByTimeAsync(250);
    expect(h.host.file.state).toEqual({
      version: 1,
      globalVolume: 0.5,
      presets: [preset],
      mix: [
        { trackId: 't2', soundId: 'noise_white', volume: 0 },
        { trackId: 't3', soundId: 'noise_pink', volume: 1 },
      ],
    });
  });

  it('writes once, 250 ms after the last of a burst of changes', async () => {
    const h = await startController({
      file: { state: { ...defaultDocument, mix: [{ trackId: 't', soundId: 'noise_white', volume: 0.5 }] } },
    });
    await vi.advanceTimersByTimeAsync(250);
    const before = h.host.writes;
    for (let i = 0; i < 30; i++) {
      h.controller.updateVolume('t', i / 100);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(h.host.writes).toBe(before);
    await vi.advanceTimersByTimeAsync(150);
    expect(h.host.writes).toBe(before + 1);
    expect((h.host.file.state as { mix: { volume: number }[] }).mix[0].volume).toBe(0.29);
  });

  it('does not write on changes of playing, category or sleep timer', async () => {
    const h = await startController({
      file: { state: { ...defaultDocument, mix: [{ trackId: 't', soundId: 'noise_white', volume: 0.5 }] } },
    });
    await vi.advanceTimersByTimeAsync(250);
    const before = h.host.writes;
    await h.controller.setMixPlaying(true);
    h.controller.selectCategory('Rain');
    h.controller.startSleepTimer(5);
    h.controller.setMasterVolume(0.6);
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.host.writes).toBe(before);
  });

  it('drops a save still waiting when the page goes', async () => {
    const h = await startController();
    await vi.advanceTimersByTimeAsync(250);
    h.controller.setMasterVolume(0.2);
    h.controller.dispose();
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.host.file.state).toEqual(defaultDocument);
  });

  it('never writes over a store it could not read, says so, and sends no preset list', async () => {
    const h = await startController({ storeFails: true, file: { state: { ...defaultDocument, globalVolume: 0.3 } } });
    expect(h.controller.getState().loadNotice).toBe('无法读取已保存的混音和预设，本次的更改不会保存。\nstore unreadable');
    h.controller.setMasterVolume(0.9);
    await h.controller.addSound('noise_white');
    h.controller.savePreset('x');
    await vi.advanceTimersByTimeAsync(3000);
    expect(h.controller.getState().globalVolume).toBe(0.9);
    expect(h.host.writes).toBe(0);
    expect(h.host.file.state).toEqual({ ...defaultDocument, globalVolume: 0.3 });
    // Only the save's own direct send; the list schedule never starts.
    expect(h.host.sentOf(UI_PRESETS)).toHaveLength(1);
  });

  it('keeps a document of another version aside before replacing it by the default', async () => {
    const newer = { version: 2, globalVolume: 0.4, presets: [preset], mix: [], extra: true };
    const h = await startController({ file: { state: newer } });
    expect(h.controller.getState().presets).toEqual([]);
    expect(h.controller.getState().globalVolume).toBe(0.6);
    await vi.advanceTimersByTimeAsync(250);
    expect(h.host.file).toEqual({ state: defaultDocument, 'state.unreadable': newer });
  });

  it('starts with whatever a damaged version-1 document still holds', async () => {
    const h = await startController({
      file: { state: { version: 1, globalVolume: 'loud', presets: [preset, { id: 3 }], mix: null } },
    });
    const state = h.controller.getState();
    expect([state.globalVolume, state.presets, state.tracks]).toEqual([0.6, [preset], []]);
    await vi.advanceTimersByTimeAsync(250);
    expect(h.host.file.state).toEqual({ ...defaultDocument, presets: [preset] });
    expect('state.unreadable' in h.host.file).toBe(false);
  });

  it('sends the restored list once directly, then on the list schedule', async () => {
    const h = await startController({ file: { state: { ...defaultDocument, presets: [preset] } } });
    await vi.advanceTimersByTimeAsync(2000);
    const sends = h.host.sentOf(UI_PRESETS);
    expect(sends.map((s) => s.at - sends[0].at)).toEqual([0, 0, 300, 800, 1800]);
    for (const send of sends) expect(send.payload).toEqual({ presets: [{ id: 'p1', name: 'Mixed（没有声音）' }], selectedId: null });
  });
});

describe('what the window is told about the store', () => {
  const refused = '无法保存更改：/data（权限不足）\nPermission denied (os error 13)';

  it('a write that fails shows the host\'s text until a later write succeeds', async () => {
    const h = await startController();
    await vi.advanceTimersByTimeAsync(250);
    h.host.saveFailure = refused;
    h.controller.setMasterVolume(0.3);
    await vi.advanceTimersByTimeAsync(250);
    expect(h.controller.getState().saveError).toBe(refused);
    // It stays while the disk refuses, however many writes fail.
    h.controller.setMasterVolume(0.4);
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.controller.getState().saveError).toBe(refused);
    h.host.saveFailure = null;
    h.controller.retrySave();
    await vi.advanceTimersByTimeAsync(250);
    expect(h.controller.getState().saveError).toBe('');
    expect((h.host.file.state as { globalVolume: number }).globalVolume).toBe(0.4);
  });

  it('the presets count as stored only once a write holding them succeeded', async () => {
    const mix = [{ trackId: 't', soundId: 'noise_white', volume: 0.5 }];
    const h = await startController({ file: { state: { ...defaultDocument, presets: [preset], mix } } });
    expect(h.controller.getState().newlyStoredPresets).toEqual([]);
    h.host.saveFailure = refused;
    h.controller.savePreset('晚间');
    await vi.advanceTimersByTimeAsync(250);
    expect(h.controller.getState().presets).toHaveLength(2);
    expect(h.controller.getState().newlyStoredPresets).toEqual([]);
    h.host.saveFailure = null;
    h.controller.retrySave();
    await vi.advanceTimersByTimeAsync(250);
    expect(h.controller.getState().newlyStoredPresets.map((p) => p.name)).toEqual(['晚间']);
  });

  it('a store file kept aside is told once, until dismissed', async () => {
    const aside = '/data/sonvale.v1.json.unreadable-20261214T041626Z';
    const h = await startController({ keptAside: aside });
    expect(h.controller.getState().loadNotice).toBe(`无法读取已保存的混音和预设，原文件已保留为 ${aside}`);
    h.controller.dismissLoadNotice();
    expect(h.controller.getState().loadNotice).toBe('');
  });
});

describe('in a plain browser', () => {
  it.each(['null', '[]', '{}', '{"version":2}', 'not json', ''])('reads %j as the default document', async (text) => {
    const h = await startController({ desktop: false, local: { 'sonvale.v1.state': text } });
    expect(h.controller.getState().globalVolume).toBe(0.6);
    await vi.advanceTimersByTimeAsync(250);
    expect(JSON.parse(h.local.get('sonvale.v1.state')!)).toEqual(defaultDocument);
    expect(h.local.get('sonvale.v1.state.unreadable')).toBe(text === '' ? undefined : text);
  });

  it('restores and writes the document as compact JSON', async () => {
    const stored = { version: 1, globalVolume: 0.3, presets: [preset], mix: [{ trackId: 't', soundId: 'tone_528', volume: 0.1 }] };
    const h = await startController({ desktop: false, local: { 'sonvale.v1.state': JSON.stringify(stored, null, 2) } });
    expect(h.controller.getState().tracks[0].name).toBe('纯音 528Hz');
    h.controller.setMasterVolume(0.35);
    await vi.advanceTimersByTimeAsync(250);
    expect(h.local.get('sonvale.v1.state')).toBe(JSON.stringify({ ...stored, globalVolume: 0.35 }));
    expect(h.host.sent).toEqual([]);
    expect(h.host.openedStores).toEqual([]);
  });

  it('starts from the default document when storage refuses to be read, and tries again after a refused write', async () => {
    let refuse = true;
    const attempts: string[] = [];
    const written = new Map<string, string>();
    const refusing = {
      getItem: (): string | null => {
        throw new Error('denied');
      },
      setItem: (key: string, value: string) => {
        attempts.push(key);
        if (refuse) throw new Error('quota');
        written.set(key, value);
      },
    };
    const h = await startController({ desktop: false, options: { localStorage: refusing } });
    const { globalVolume, tracks, presets } = h.controller.getState();
    expect({ globalVolume, tracks, presets }).toEqual({ globalVolume: 0.6, tracks: [], presets: [] });
    await vi.advanceTimersByTimeAsync(250);
    h.controller.setMasterVolume(0.1);
    await vi.advanceTimersByTimeAsync(250);
    expect(attempts).toEqual(['sonvale.v1.state', 'sonvale.v1.state']);
    expect(written.size).toBe(0);
    expect(h.controller.getState().globalVolume).toBe(0.1);

    refuse = false;
    h.controller.setMasterVolume(0.2);
    await vi.advanceTimersByTimeAsync(250);
    expect([...written.keys()]).toEqual(['sonvale.v1.state']);
    expect(JSON.parse(written.get('sonvale.v1.state')!)).toEqual({ ...defaultDocument, globalVolume: 0.2 });
  });
});

describe('the views waiting for the stored state', () => {
  it('are told once it is read, whatever it held; not before', async () => {
    const controller = new MixerController({ localStorage: null, createEngine: () => new FakeEngine({ delayMs: new Map(), failing: new Set() }) });
    controller.start();
    expect(controller.getState().stateRestored).toBe(false);
    controller.dispose();

    for (const setup of [
      { file: { state: { ...defaultDocument, mix: [{ trackId: 't', soundId: 'noise_white', volume: 0.5 }] } } },
      {},
      { storeFails: true },
      { desktop: false },
    ]) {
      const h = await startController(setup);
      expect(h.controller.getState().stateRestored).toBe(true);
    }
  });
});

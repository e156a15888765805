import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setSoundsDir } from '../../src/audio/soundUrl';
import { SOUNDS_DOWNLOAD_PROGRESS } from '../../src/host/trayContract';
import { startController, type Harness } from './support/harness';

vi.mock('../../src/audio/soundUrl', async (original) => ({
  ...(await original<typeof import('../../src/audio/soundUrl')>()),
  setSoundsDir: vi.fn(),
}));

beforeEach(() => {
  vi.useFakeTimers();
  vi.mocked(setSoundsDir).mockClear();
});
afterEach(() => vi.useRealTimers());

/** A started controller whose `sounds_status` answers as given and whose install waits for the test. */
async function withStatus(status: () => Promise<unknown>, file?: Record<string, unknown>) {
  let finishInstall: (ok: boolean, value: unknown) => void = () => {};
  let installs = 0;
  const installSounds = () => {
    installs++;
    return new Promise((resolve, reject) => {
      finishInstall = (ok, value) => (ok ? resolve(value) : reject(value));
    });
  };
  const h = await startController({ file, commands: { sounds_status: status, install_sounds: installSounds } });
  return { ...h, finish: (ok: boolean, value: unknown) => finishInstall(ok, value), installs: () => installs };
}

function library(h: Harness) {
  const { soundsInstalled, downloading, downloadError, downloadProgress } = h.controller.getState();
  return { soundsInstalled, downloading, downloadError, downloadProgress };
}

describe('the status request', () => {
  it.each([
    ['installed with a directory', { installed: true, sounds_dir: '/data/sounds' }, true, '/data/sounds'],
    ['not installed', { installed: false, sounds_dir: '/data/sounds' }, false, '/data/sounds'],
    ['"installed" as a text', { installed: 'true', sounds_dir: 7 }, false, null],
    ['no object', null, false, null],
  ])('%s', async (_, answer, installed, dir) => {
    const h = await withStatus(() => Promise.resolve(answer));
    expect(h.controller.getState().soundsInstalled).toBe(installed);
    expect(vi.mocked(setSoundsDir)).toHaveBeenLastCalledWith(dir);
  });

  it('counts a failed request as not installed, with no directory', async () => {
    const h = await withStatus(() => Promise.reject('boom'));
    expect(library(h)).toMatchObject({ soundsInstalled: false, downloadError: '' });
    expect(vi.mocked(setSoundsDir)).toHaveBeenLastCalledWith(null);
  });

  it('is not made, and installing does nothing, in a plain browser', async () => {
    const h = await startController({ desktop: false });
    await h.controller.installSounds();
    expect(library(h)).toEqual({ soundsInstalled: true, downloading: false, downloadError: '', downloadProgress: null });
    expect(vi.mocked(setSoundsDir)).not.toHaveBeenCalled();
  });
});

describe('progress events', () => {
  it.each([
    ['a full report', { downloaded_bytes: 10, total_bytes: 100, bytes_per_sec: 5, done: false }, { downloadedBytes: 10, totalBytes: 100, bytesPerSec: 5, done: false }],
    ['a report without size', { downloaded_bytes: 10, total_bytes: null, bytes_per_sec: 5, done: true }, { downloadedBytes: 10, totalBytes: null, bytesPerSec: 5, done: true }],
    ['wrong types', { downloaded_bytes: '10', total_bytes: '100', bytes_per_sec: null, done: 'yes' }, { downloadedBytes: 0, totalBytes: null, bytesPerSec: 0, done: false }],
  ])('take %s member by member', async (_, payload, progress) => {
    const h = await withStatus(() => Promise.resolve({ installed: false }));
    void h.controller.installSounds();
    h.host.fire(SOUNDS_DOWNLOAD_PROGRESS, payload);
    expect(h.controller.getState().downloadProgress).toEqual(progress);
  });

  it.each([null, 'text', 5])('ignore a payload of %j', async (payload) => {
    const h = await withStatus(() => Promise.resolve({ installed: false }));
    void h.controller.installSounds();
    const before = h.controller.getState();
    h.host.fire(SOUNDS_DOWNLOAD_PROGRESS, payload);
    expect(h.controller.getState()).toBe(before);
  });
});

describe('installing', () => {
  it('shows a failure, then clears it the moment a second run starts, which succeeds', async () => {
    const h = await withStatus(() => Promise.resolve({ installed: false }));
    const first = h.controller.installSounds();
    expect(library(h)).toEqual({
      soundsInstalled: false,
      downloading: true,
      downloadError: '',
      downloadProgress: { downloadedBytes: 0, totalBytes: null, bytesPerSec: 0, done: false },
    });
    // A second press while one runs starts nothing.
    await h.controller.installSounds();
    expect(h.installs()).toBe(1);
    h.finish(false, '下载失败: HTTP 404');
    await first;
    expect(library(h)).toMatchObject({ soundsInstalled: false, downloading: false, downloadError: '下载失败: HTTP 404' });

    const second = h.controller.installSounds();
    expect(library(h).downloadError).toBe('');
    h.finish(true, { installed: true, sounds_dir: '/x' });
    await second;
    expect(library(h)).toMatchObject({ soundsInstalled: true, downloading: false, downloadError: '' });
  });

  it('shows the message of an error object', async () => {
    const h = await withStatus(() => Promise.resolve({ installed: false }));
    const run = h.controller.installSounds();
    h.finish(false, new Error('network down'));
    await run;
    expect(library(h).downloadError).toBe('network down');
  });

  it.each([
    ['a primed engine with tracks', true, true, 1],
    ['an empty mix', false, true, 0],
    ['an engine never primed', true, false, 0],
  ])('after success, with %s, rebuilds only an engine holding the mix', async (_, withTrack, primed, rebuilds) => {
    const mix = withTrack ? [{ trackId: 'r', soundId: 'nature_river', volume: 0.2 }] : [];
    const h = await withStatus(() => Promise.resolve({ installed: false }), { state: { version: 1, globalVolume: 0.6, presets: [], mix } });
    if (primed) await h.controller.setMixPlaying(true);
    const engines = h.engines.length;
    const run = h.controller.installSounds();
    h.finish(true, { installed: true, sounds_dir: '/data/sounds' });
    await run;
    expect(h.engines.length - engines).toBe(rebuilds);
    if (rebuilds) {
      expect([...h.engine().tracks.keys()]).toEqual(['r']);
      expect(h.controller.getState().playing).toBe(true);
    }
    expect(library(h)).toMatchObject({ soundsInstalled: true, downloading: false });
  });

  it.each([
    ['installed: false (a pack without its marker)', { installed: false, sounds_dir: '/data/sounds' }],
    ['no "installed"', {}],
    ['no object', null],
  ])('an answer with %s keeps the banner with its failure text and rebuilds nothing', async (_, answer) => {
    const mix = [{ trackId: 'r', soundId: 'nature_river', volume: 0.2 }];
    const h = await withStatus(() => Promise.resolve({ installed: false }), { state: { version: 1, globalVolume: 0.6, presets: [], mix } });
    await h.controller.setMixPlaying(true);
    const engines = h.engines.length;
    const run = h.controller.installSounds();
    h.finish(true, answer);
    await run;
    expect(library(h)).toMatchObject({ soundsInstalled: false, downloading: false, downloadError: '声音包不完整，请重试' });
    expect(h.engines.length).toBe(engines);
  });
});

describe('a recording asked for before the pack is installed', () => {
  it('points at the banner, once more for every request, and plays nothing; synthesised sounds still play', async () => {
    const h = await withStatus(() => Promise.resolve({ installed: false, sounds_dir: '/data/sounds' }));
    await h.controller.addSound('nature_river');
    await h.controller.addSound('nature_waves');
    expect(h.controller.getState()).toMatchObject({ tracks: [], playing: false, libraryHint: { soundName: '海浪', count: 2 } });
    expect(h.engine().contextsCreated).toBe(0);
    await h.controller.addSound('noise_white');
    expect(h.controller.getState().tracks.map((track) => track.soundId)).toEqual(['noise_white']);

    void h.controller.installSounds();
    await vi.advanceTimersByTimeAsync(0);
    h.finish(true, { installed: true, sounds_dir: '/data/sounds' });
    await vi.advanceTimersByTimeAsync(100);
    expect(h.controller.getState().libraryHint).toBeNull();
    await h.controller.addSound('nature_river');
    expect(h.controller.getState().tracks.map((track) => track.soundId)).toEqual(['nature_river', 'noise_white']);
  });
});

describe('stopping a download', () => {
  const report = (downloaded: number, done = false) => ({ downloaded_bytes: downloaded, total_bytes: null, bytes_per_sec: 1, done });

  async function downloading() {
    const h = await withStatus(() => Promise.resolve({ installed: false }));
    let cancels = 0;
    h.host.commands.set('cancel_install_sounds', async () => {
      cancels++;
      return null;
    });
    const run = h.controller.installSounds();
    h.host.fire(SOUNDS_DOWNLOAD_PROGRESS, report(100_000));
    return { ...h, run, cancels: () => cancels };
  }

  it('puts the banner back at once, tells the host, and hears nothing more of the stopped run', async () => {
    const h = await downloading();
    h.controller.cancelSoundsInstall();
    expect(library(h)).toEqual({ soundsInstalled: false, downloading: false, downloadError: '', downloadProgress: null });
    expect(h.cancels()).toBe(1);
    h.host.fire(SOUNDS_DOWNLOAD_PROGRESS, report(200_000));
    h.finish(false, '下载已取消。\nrequest or response body error for url (https://x/sounds.zip): Callback aborted');
    await h.run;
    expect(library(h)).toEqual({ soundsInstalled: false, downloading: false, downloadError: '', downloadProgress: null });
    // A new try starts afresh.
    const again = h.controller.installSounds();
    expect(library(h).downloading).toBe(true);
    h.finish(true, { installed: true });
    await again;
    expect(library(h).soundsInstalled).toBe(true);
  });

  it('still takes a pack the host installed before the stop reached it', async () => {
    const h = await downloading();
    h.controller.cancelSoundsInstall();
    h.finish(true, { installed: true });
    await h.run;
    expect(library(h)).toMatchObject({ soundsInstalled: true, downloading: false });
  });

  it('cannot stop an unpacking once every byte is in', async () => {
    const h = await downloading();
    h.host.fire(SOUNDS_DOWNLOAD_PROGRESS, report(300_000, true));
    h.controller.cancelSoundsInstall();
    expect(library(h).downloading).toBe(true);
    expect(h.cancels()).toBe(0);
  });
});

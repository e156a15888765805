// What a screen reader hears as the real controller changes: every published state
// compared with the one before it.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { announcementsBetween } from '../../src/views/announcements';
import { settle, startController, type Harness } from './support/harness';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** Records the announcements of every change from now on; `take()` returns and forgets them. */
function listen(h: Harness) {
  let previous = h.controller.getState();
  let heard: string[] = [];
  h.controller.subscribe(() => {
    const next = h.controller.getState();
    heard.push(...announcementsBetween(previous, next));
    previous = next;
  });
  return {
    take() {
      const taken = heard;
      heard = [];
      return taken;
    },
  };
}

const MIX = [
  { trackId: 't-white', soundId: 'noise_white', volume: 0.35 },
  { trackId: 't-pink', soundId: 'noise_pink', volume: 0.3 },
];

describe('the mix and the presets', () => {
  it('says which sound was added or removed, that playback started or paused, and that the mix was cleared', async () => {
    const h = await startController();
    const ears = listen(h);
    await h.controller.addSound('nature_river');
    expect(ears.take()).toEqual(['溪流 已添加', '正在播放']);
    await h.controller.addSound('noise_brown');
    h.controller.removeFromMix(h.controller.getState().tracks[1].trackId);
    expect(ears.take()).toEqual(['棕噪声 已添加', '溪流 已移除']);
    // A volume change is heard from the slider itself, not from here.
    h.controller.updateVolume(h.controller.getState().tracks[0].trackId, 0.5);
    expect(ears.take()).toEqual([]);
    await h.controller.addSound('noise_white');
    h.controller.clearMix();
    await settle();
    expect(ears.take()).toEqual(['白噪声 已添加', '混音已清除', '已暂停']);
  });

  it('says which preset was saved, loaded or deleted, not the sounds the load brought', async () => {
    const h = await startController({ file: { state: { version: 1, globalVolume: 0.6, presets: [], mix: MIX } } });
    const ears = listen(h);
    h.controller.savePreset('晚间');
    h.controller.removeFromMix('t-white');
    ears.take();
    const [preset] = h.controller.getState().presets;
    await vi.advanceTimersByTimeAsync(1000);
    // Saved means written.
    expect(ears.take()).toEqual(['已保存预设 晚间']);
    await h.controller.loadPreset(preset.id);
    h.controller.deletePreset(preset.id);
    expect(ears.take()).toEqual(['已加载预设 晚间', '正在播放', '已删除预设 晚间']);
  });

  it('says what an undo brought back, a replaced preset, and a mute or unmute from anywhere', async () => {
    const h = await startController({ file: { state: { version: 1, globalVolume: 0.6, presets: [], mix: MIX } } });
    h.controller.savePreset('晚间');
    await vi.advanceTimersByTimeAsync(250);
    const [preset] = h.controller.getState().presets;
    const ears = listen(h);
    h.controller.deletePreset(preset.id);
    h.controller.undoDeletePreset(preset.id);
    expect(ears.take()).toEqual(['已删除预设 晚间', '已恢复预设 晚间']);
    // Brought back after its deletion was written, it is not told as saved anew.
    h.controller.deletePreset(preset.id);
    await vi.advanceTimersByTimeAsync(250);
    h.controller.undoDeletePreset(preset.id);
    await vi.advanceTimersByTimeAsync(250);
    expect(ears.take()).toEqual(['已删除预设 晚间', '已恢复预设 晚间']);
    h.controller.clearMix();
    await h.controller.undoClear();
    expect(ears.take()).toEqual(['混音已清除', '混音已恢复']);
    await vi.advanceTimersByTimeAsync(1000);
    h.controller.replacePreset(preset.id);
    expect(ears.take()).toEqual(['已替换预设 晚间']);
    h.controller.toggleMute();
    h.controller.setMasterVolume(0.3);
    expect(ears.take()).toEqual(['已静音', '已取消静音']);
  });

  it('never calls a preset saved while the store refuses to write it, and does once it is written', async () => {
    const h = await startController({ file: { state: { version: 1, globalVolume: 0.6, presets: [], mix: MIX } } });
    h.host.saveFailure = '无法保存更改：/data（磁盘已满）\nNo space left on device (os error 28)';
    const ears = listen(h);
    h.controller.savePreset('晚间');
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.controller.getState().presets).toHaveLength(1);
    expect(ears.take()).toEqual([]);
    expect(h.controller.getState().saveError).not.toBe('');
    h.host.saveFailure = null;
    h.controller.retrySave();
    await vi.advanceTimersByTimeAsync(250);
    expect(ears.take()).toEqual(['已保存预设 晚间']);
  });
});

describe('the sleep timer', () => {
  it('while playing: start, last minute, the fade and the end', async () => {
    const h = await startController({ file: { state: { version: 1, globalVolume: 0.6, presets: [], mix: MIX } } });
    await h.controller.setMixPlaying(true);
    const ears = listen(h);
    h.controller.startSleepTimer(2);
    expect(ears.take()).toEqual(['睡眠定时器已开启，2 分钟后停止']);
    await vi.advanceTimersByTimeAsync(59_750);
    expect(ears.take()).toEqual([]);
    await vi.advanceTimersByTimeAsync(250);
    expect(ears.take()).toEqual(['睡眠定时器还剩 1 分钟']);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(ears.take()).toEqual(['睡眠定时器时间到，声音渐弱']);
    await vi.advanceTimersByTimeAsync(11_000);
    expect(ears.take()).toEqual(['已暂停', '睡眠定时器已结束']);
  });

  it('cancelled during its fade: the mix plays on and the cancel is said as such', async () => {
    const h = await startController({ file: { state: { version: 1, globalVolume: 0.6, presets: [], mix: MIX } } });
    await h.controller.setMixPlaying(true);
    const ears = listen(h);
    h.controller.startSleepTimer(1);
    await vi.advanceTimersByTimeAsync(63_000);
    expect(ears.take()).toEqual(['睡眠定时器已开启，1 分钟后停止', '睡眠定时器时间到，声音渐弱']);
    h.controller.cancelSleepTimer();
    await vi.advanceTimersByTimeAsync(11_000);
    expect(ears.take()).toEqual(['睡眠定时器已取消']);
    expect(h.controller.getState().playing).toBe(true);
  });

  it.each([
    ['ends by itself while paused', (h: Harness) => vi.advanceTimersByTimeAsync(61_000).then(() => h), '睡眠定时器已结束'],
    ['is cancelled', async (h: Harness) => h.controller.cancelSleepTimer(), '睡眠定时器已取消'],
  ])('a one-minute timer that %s', async (_case, act, said) => {
    const h = await startController();
    const ears = listen(h);
    h.controller.startSleepTimer(1);
    expect(ears.take()).toEqual(['睡眠定时器已开启，1 分钟后停止']);
    await act(h);
    expect(ears.take()).toEqual([said]);
  });
});

describe('the sound pack', () => {
  it.each([
    [true, undefined, '音频资源已下载'],
    [false, '下载服务器拒绝了连接，请稍后重试。\nerror sending request for url (https://x/sounds.zip): refused', '音频资源下载失败：下载服务器拒绝了连接，请稍后重试。'],
  ])('a download that succeeds: %s', async (succeeds, failure, said) => {
    const h = await startController({
      commands: {
        sounds_status: () => Promise.resolve({ installed: false, sounds_dir: '/data/sounds' }),
        install_sounds: () => (succeeds ? Promise.resolve({ installed: true }) : Promise.reject(failure)),
      },
    });
    const ears = listen(h);
    await h.controller.installSounds();
    expect(ears.take()).toEqual(['正在下载音频资源', said]);
  });

  it('says why a recording does not play before the pack is installed, each time it is asked for', async () => {
    const h = await startController({ commands: { sounds_status: () => Promise.resolve({ installed: false, sounds_dir: '/data/sounds' }) } });
    const ears = listen(h);
    await h.controller.addSound('nature_river');
    await h.controller.addSound('nature_river');
    expect(ears.take()).toEqual(['下载音频资源后才能播放“溪流”', '下载音频资源后才能播放“溪流”']);
  });
});

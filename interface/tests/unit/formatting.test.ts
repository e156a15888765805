import { describe, expect, it } from 'vitest';
import {
  defaultPresetName,
  formatBytes,
  formatSleepLabel,
  formatSpeed,
  parseCustomMinutes,
} from '../../src/controller';

describe('download figures', () => {
  it.each([
    [-5, '0 B', '—'],
    [0, '0 B', '—'],
    [512.25, '512.25 B', '512.25 B/s'],
    [1023, '1023 B', '1023 B/s'],
    [1024, '1.0 KB', '1.0 KB/s'],
    [1536, '1.5 KB', '1.5 KB/s'],
    [1048575, '1024.0 KB', '1024.0 KB/s'],
    [1048576, '1.0 MB', '1.0 MB/s'],
    [1572864, '1.5 MB', '1.5 MB/s'],
    [1073741824, '1.00 GB', '1.00 GB/s'],
  ])('%s bytes read %s and %s', (value, bytes, speed) => {
    expect(formatBytes(value)).toBe(bytes);
    expect(formatSpeed(value)).toBe(speed);
  });

  it.each([NaN, Infinity, -Infinity])('a rate of %s reads as a dash', (value) => {
    expect(formatSpeed(value)).toBe('—');
  });
});

describe('sleep timer texts', () => {
  it.each([
    [60_000, '1:00'],
    [59_750, '0:59'],
    [14 * 60_000 + 59_999, '14:59'],
    [59 * 60_000 + 59_999, '59:59'],
    [60 * 60_000, '1:00:00'],
    [90 * 60_000, '1:30:00'],
    [1440 * 60_000 - 2_000, '23:59:58'],
    [1440 * 60_000, '24:00:00'],
    [999, '0:00'],
    [-5, '0:00'],
  ])('%s ms left reads %s', (ms, label) => {
    expect(formatSleepLabel(ms)).toBe(label);
  });

  it('reads "stopping" while the fade runs', () => {
    expect(formatSleepLabel(0, true)).toBe('正在停止...');
  });

  it.each([
    ['60', 60],
    ['1', 1],
    ['1440', 1440],
    [' 15 ', 15],
    ['007', 7],
    ['１５', 15],
    ['\u3000１４４０\u3000', 1440],
    ['1５', 15],
    ['0', null],
    ['1441', null],
    ['999999', null],
    ['', null],
    ['   ', null],
    ['1.5', null],
    ['１.５', null],
    ['-5', null],
    ['+5', null],
    ['1e3', null],
    ['12a', null],
    ['1 5', null],
    ['٣', null],
    ['9'.repeat(400), null],
  ])('custom minutes %j give %s', (text, minutes) => {
    expect(parseCustomMinutes(text)).toBe(minutes);
  });
});

it('names a preset after the local date and time as Chinese writes them', () => {
  expect(defaultPresetName(new Date(2024, 4, 6, 7, 8, 9))).toBe('预设 2024/5/6 07:08:09');
});

// The frame layout of an MPEG-1 Layer III file, enough to decode it a stretch at a time.
// Both web engines (WebKitGTK through GStreamer, Chromium through FFmpeg) decode a run of
// frames cut from the file, without its gapless header, to exactly 1152 samples a frame,
// each sample where the same sample of the whole file's untrimmed decoding lies; the first
// frames of such a run are wrong only for want of what came before them (the bit
// reservoir and the filter banks' memory). A whole decoding trims the encoder's delay and
// padding, which the header's encoder tag gives, plus the decoder's own delay.

export const SAMPLES_PER_FRAME = 1152;

/** The samples every MP3 decoder puts before the encoder's delay (LAME's documented 528 + 1). */
const DECODER_DELAY = 529;

/** The most a frame's main data may begin before its header (MPEG-1's main_data_begin). */
const RESERVOIR_BYTES = 511;

const BITRATES_KBPS = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320];
const SAMPLE_RATES = [44100, 48000, 32000];

export interface Mp3Layout {
  sampleRate: number;
  channels: number;
  /** Byte offset of every audio frame (the header frame left out), then the end of the last. */
  offsets: number[];
  /** Untrimmed samples before the sound's first: the encoder's delay and the decoder's. */
  lead: number;
  /** The sound's length in samples, as a whole decoding gives it. */
  length: number;
}

interface FrameHeader {
  sampleRate: number;
  channels: number;
  size: number;
}

function frameAt(bytes: Uint8Array, at: number): FrameHeader | null {
  if (at + 4 > bytes.length || bytes[at] !== 0xff) return null;
  const b1 = bytes[at + 1];
  // Sync, MPEG-1 (11), Layer III (01).
  if ((b1 & 0xfe) !== 0xfa) return null;
  const b2 = bytes[at + 2];
  const bitrate = BITRATES_KBPS[b2 >> 4];
  const sampleRate = SAMPLE_RATES[(b2 >> 2) & 3];
  if (!bitrate || !sampleRate) return null;
  const size = Math.floor((144 * bitrate * 1000) / sampleRate) + ((b2 >> 1) & 1);
  return { sampleRate, channels: bytes[at + 3] >> 6 === 3 ? 1 : 2, size };
}

function ascii(bytes: Uint8Array, at: number, length: number): string {
  return String.fromCharCode(...bytes.subarray(at, at + length));
}

/** The encoder's delay and padding from a Xing/Info frame's encoder tag, if it has one. */
function gaplessInfo(bytes: Uint8Array, at: number, header: FrameHeader): { delay: number; padding: number } | null {
  const tag = at + 4 + (header.channels === 1 ? 17 : 32);
  const name = ascii(bytes, tag, 4);
  if (name !== 'Xing' && name !== 'Info') return null;
  const flags = bytes[tag + 7];
  let encoder = tag + 8;
  if (flags & 1) encoder += 4;
  if (flags & 2) encoder += 4;
  if (flags & 4) encoder += 100;
  if (flags & 8) encoder += 4;
  if (encoder + 24 > at + header.size || !/^(LAME|Lavc|Lavf)/.test(ascii(bytes, encoder, 4))) return null;
  const d = bytes.subarray(encoder + 21, encoder + 24);
  return { delay: (d[0] << 4) | (d[1] >> 4), padding: ((d[1] & 0x0f) << 8) | d[2] };
}

/**
 * The layout of an MP3 file made for gapless playback (MPEG-1 Layer III, one sample rate
 * and channel count throughout, an encoder tag giving its delay and padding), or null for
 * anything else, which is then decoded whole.
 */
export function mp3Layout(bytes: Uint8Array): Mp3Layout | null {
  let at = 0;
  if (ascii(bytes, 0, 3) === 'ID3' && bytes.length > 10) {
    at = 10 + ((bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9]) + (bytes[5] & 0x10 ? 10 : 0);
  }
  const first = frameAt(bytes, at);
  if (!first) return null;
  const gapless = gaplessInfo(bytes, at, first);
  if (!gapless) return null;
  at += first.size;
  const offsets: number[] = [];
  for (let frame = frameAt(bytes, at); frame && at + frame.size <= bytes.length; frame = frameAt(bytes, at)) {
    if (frame.sampleRate !== first.sampleRate || frame.channels !== first.channels) return null;
    offsets.push(at);
    at += frame.size;
  }
  offsets.push(at);
  const frames = offsets.length - 1;
  const length = frames * SAMPLES_PER_FRAME - gapless.delay - gapless.padding;
  // The sound's last samples must lie inside what the frames decode to.
  if (frames < 2 || length <= 0 || gapless.padding < DECODER_DELAY) return null;
  return { sampleRate: first.sampleRate, channels: first.channels, offsets, lead: gapless.delay + DECODER_DELAY, length };
}

/** The frames to decode for the sound's samples [from, to): the run, and where `from` lies in its decoding. */
export function framesFor(layout: Mp3Layout, from: number, to: number): { first: number; end: number; skip: number } {
  const frames = layout.offsets.length - 1;
  const wanted = Math.floor((from + layout.lead) / SAMPLES_PER_FRAME);
  // Two frames before the first wanted one for the decoder's filter banks to settle, and
  // before those as many as hold a whole bit reservoir of main data (a frame's header,
  // side information and perhaps its checksum are none of it): small frames of a quiet
  // sound can reach nine frames back.
  const overhead = 4 + (layout.channels === 1 ? 17 : 32) + 2;
  let first = Math.max(0, wanted - 2);
  for (let reservoir = 0; first > 0 && reservoir < RESERVOIR_BYTES; first--) {
    reservoir += layout.offsets[first] - layout.offsets[first - 1] - overhead;
  }
  const end = Math.min(frames, Math.ceil((to + layout.lead) / SAMPLES_PER_FRAME) + 1);
  return { first, end, skip: from + layout.lead - first * SAMPLES_PER_FRAME };
}

// Recorded sounds are fetched once and decoded once, and the decoded sound is shared by
// every audio context of the same sample rate that plays it (a decoded buffer belongs
// to no context). Both caches hold pending operations too, so a load already under way
// is joined. Neither grows with use: compressed bytes are let go a while after their
// last decode, and a decoded sound goes once no context's tracks play it. A closing
// context hands the sounds its tracks still played on to the next engine (a rebuild
// gives that one the same tracks), which keeps those it plays and lets go of the rest.

/**
 * How long the compressed bytes of a sound stay after they were last decoded: long
 * enough for an engine of another sample rate rebuilt at the same moment, not so long
 * that a busy minute of trying sounds holds the bytes of most of the library.
 */
const BYTES_KEPT_MS = 5_000;

/** Stands for the engine that follows a closed one, among a decoded sound's holders. */
const NEXT_ENGINE = Symbol('the next engine');

type Holder = BaseAudioContext | typeof NEXT_ENGINE;

interface Decode {
  operation: Promise<AudioBuffer>;
  buffer?: AudioBuffer;
  /** The contexts whose tracks play it (or that wait for it), and perhaps the next engine. */
  holders: Set<Holder>;
}

const byteCache = new Map<string, Promise<ArrayBuffer>>();
const byteExpiry = new Map<string, ReturnType<typeof setTimeout>>();
/** Decoded sounds by sample rate and address. */
const decodes = new Map<string, Decode>();

async function fetchBytes(url: string): Promise<ArrayBuffer> {
  const response = await fetch(url);
  if (response.status < 200 || response.status > 299) {
    throw new Error(`Failed to load audio: ${url} (${response.status})`);
  }
  return response.arrayBuffer();
}

function keepBytesAWhile(url: string, bytes: Promise<ArrayBuffer>): void {
  clearTimeout(byteExpiry.get(url));
  byteExpiry.set(
    url,
    setTimeout(() => {
      byteExpiry.delete(url);
      if (byteCache.get(url) === bytes) byteCache.delete(url);
    }, BYTES_KEPT_MS),
  );
}

/** Whether a decoding of the sound at `url` for this context's rate is held or under way. */
export function isDecoded(context: BaseAudioContext, url: string): boolean {
  return decodes.has(`${context.sampleRate} ${url}`);
}

/**
 * The compressed bytes of the sound at `url`, fetched once for every use within a few
 * seconds of each other (the caller must not detach them).
 */
export async function loadSoundBytes(url: string): Promise<ArrayBuffer> {
  let bytes = byteCache.get(url);
  if (!bytes) {
    bytes = fetchBytes(url);
    byteCache.set(url, bytes);
  }
  const fetched = bytes;
  try {
    const answer = await fetched;
    keepBytesAWhile(url, fetched);
    return answer;
  } catch (error) {
    if (byteCache.get(url) === fetched) byteCache.delete(url);
    throw error;
  }
}

/** The decoded buffer of the sound at `url`, for this context; it now holds it. */
export function loadAudioBuffer(context: BaseAudioContext, url: string): Promise<AudioBuffer> {
  // Decoding resamples to the context's rate: contexts of another rate decode their own.
  const key = `${context.sampleRate} ${url}`;
  const known = decodes.get(key);
  if (known) {
    known.holders.add(context);
    return known.operation;
  }

  const decode: Decode = { operation: decodeAt(context, url), holders: new Set([context]) };
  decode.operation.then(
    (buffer) => (decode.buffer = buffer),
    // The next request under the key decodes anew.
    () => {
      if (decodes.get(key) === decode) decodes.delete(key);
    },
  );
  decodes.set(key, decode);
  return decode.operation;
}

async function decodeAt(context: BaseAudioContext, url: string): Promise<AudioBuffer> {
  let bytes = byteCache.get(url);
  if (!bytes) {
    bytes = fetchBytes(url);
    byteCache.set(url, bytes);
  }
  const fetched = bytes;
  try {
    // Decoding detaches its input; the cached bytes must stay usable for later decodes.
    const buffer = await context.decodeAudioData((await fetched).slice(0));
    keepBytesAWhile(url, fetched);
    return buffer;
  } catch (error) {
    // Forget the address so the next request starts over with a new fetch.
    if (byteCache.get(url) === fetched) byteCache.delete(url);
    throw error;
  }
}

/** `holder` no longer holds the decoded sound; one nobody holds is let go. */
function letGo(key: string, decode: Decode, holder: Holder): void {
  decode.holders.delete(holder);
  if (decode.holders.size === 0) decodes.delete(key);
}

/**
 * This context lets go of its decoded sounds that are none of `inUse` (decodes under way
 * stay: a track waits for them), or of all of them when `inUse` is not given (it closes).
 */
export function releaseAudioBuffers(context: BaseAudioContext, inUse?: ReadonlySet<AudioBuffer>): void {
  for (const [key, decode] of decodes) {
    if (!decode.holders.has(context)) continue;
    if (inUse && (!decode.buffer || inUse.has(decode.buffer))) continue;
    letGo(key, decode, context);
  }
}

/**
 * A closing context's decoded sounds: those of `playing` are kept for the next engine
 * (until `releaseHandedOverAudioBuffers`), the others let go.
 */
export function handOverAudioBuffers(context: BaseAudioContext, playing: ReadonlySet<AudioBuffer>): void {
  for (const decode of decodes.values()) {
    if (decode.buffer && decode.holders.has(context) && playing.has(decode.buffer)) decode.holders.add(NEXT_ENGINE);
  }
  releaseAudioBuffers(context);
}

/** The next engine holds its tracks' sounds now: those handed over that it does not play go. */
export function releaseHandedOverAudioBuffers(): void {
  for (const [key, decode] of decodes) {
    if (decode.holders.has(NEXT_ENGINE)) letGo(key, decode, NEXT_ENGINE);
  }
}

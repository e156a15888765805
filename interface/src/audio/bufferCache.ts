// Recorded sounds are fetched once and decoded once per audio context. Both caches hold
// pending operations too, so a load already under way is joined. Neither grows with use:
// compressed bytes are let go a while after their last decode (a rebuilt engine decodes
// again without fetching), and a context's decoded sounds go when the engine says no
// track plays them any more, or when it closes.

/** How long the compressed bytes of a sound stay after they were last decoded. */
const BYTES_KEPT_MS = 60_000;

interface Decode {
  operation: Promise<AudioBuffer>;
  buffer?: AudioBuffer;
}

const byteCache = new Map<string, Promise<ArrayBuffer>>();
const byteExpiry = new Map<string, ReturnType<typeof setTimeout>>();
const decodeCaches = new WeakMap<BaseAudioContext, Map<string, Decode>>();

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

/** The decoded buffer of the sound at `url`, for this context. */
export function loadAudioBuffer(context: BaseAudioContext, url: string): Promise<AudioBuffer> {
  let decodes = decodeCaches.get(context);
  if (!decodes) {
    decodes = new Map();
    decodeCaches.set(context, decodes);
  }
  const known = decodes.get(url);
  if (known) return known.operation;

  const contextDecodes = decodes;
  const operation = (async () => {
    let bytes = byteCache.get(url);
    if (!bytes) {
      bytes = fetchBytes(url);
      byteCache.set(url, bytes);
    }
    const fetched = bytes;
    try {
      // Decoding detaches its input; the cached bytes must stay usable for later contexts.
      const buffer = await context.decodeAudioData((await fetched).slice(0));
      keepBytesAWhile(url, fetched);
      return buffer;
    } catch (error) {
      // Forget the address everywhere so the next request starts over with a new fetch.
      if (byteCache.get(url) === fetched) byteCache.delete(url);
      // Only this operation can be under the address here: requests join it while it runs.
      contextDecodes.delete(url);
      throw error;
    }
  })();
  const decode: Decode = { operation };
  operation.then((buffer) => (decode.buffer = buffer), () => undefined);
  decodes.set(url, decode);
  return operation;
}

/**
 * Lets go of this context's decoded sounds that are none of `inUse`; or of all of them
 * when `inUse` is not given (the context is closing). Decodes under way stay.
 */
export function releaseAudioBuffers(context: BaseAudioContext, inUse?: ReadonlySet<AudioBuffer>): void {
  const decodes = decodeCaches.get(context);
  if (!decodes) return;
  for (const [url, decode] of decodes) {
    if (decode.buffer && !inUse?.has(decode.buffer)) decodes.delete(url);
  }
}

// Recorded sounds are fetched once per page and decoded once per audio context.
// Both caches hold pending operations too, so a load already under way is joined.

const byteCache = new Map<string, Promise<ArrayBuffer>>();
const decodeCaches = new WeakMap<BaseAudioContext, Map<string, Promise<AudioBuffer>>>();

async function fetchBytes(url: string): Promise<ArrayBuffer> {
  const response = await fetch(url);
  if (response.status < 200 || response.status > 299) {
    throw new Error(`Failed to load audio: ${url} (${response.status})`);
  }
  return response.arrayBuffer();
}

/** The decoded buffer of the sound at `url`, for this context. */
export function loadAudioBuffer(context: BaseAudioContext, url: string): Promise<AudioBuffer> {
  let decodes = decodeCaches.get(context);
  if (!decodes) {
    decodes = new Map();
    decodeCaches.set(context, decodes);
  }
  const known = decodes.get(url);
  if (known) return known;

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
      return await context.decodeAudioData((await fetched).slice(0));
    } catch (error) {
      // Forget the address everywhere so the next request starts over with a new fetch.
      if (byteCache.get(url) === fetched) byteCache.delete(url);
      // Only this operation can be under the address here: requests join it while it runs.
      contextDecodes.delete(url);
      throw error;
    }
  })();
  decodes.set(url, operation);
  return operation;
}

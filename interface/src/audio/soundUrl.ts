import { convertFileSrc, isDesktopHost } from '../host';

let soundsDir: string | null = null;

/** Records the sound-library directory the host reported, or none. */
export function setSoundsDir(dir: string | null | undefined): void {
  soundsDir = typeof dir === 'string' ? dir : null;
}

const MY_SOUNDS_PREFIX = '/my-sounds/';

function libraryRelativePart(path: string): string | null {
  if (path.startsWith('/sounds/')) return path.slice('/sounds/'.length);
  if (path.startsWith('sounds/')) return path.slice('sounds/'.length);
  return null;
}

/**
 * Turns a catalogue path into the address the engine fetches. In a plain browser the
 * path is served by the page's own origin; inside the host it names a file of the
 * sound library, served through the host's file scheme.
 */
export async function resolveSoundUrl(path: string): Promise<string> {
  if (!isDesktopHost()) return path;
  // The user's own sounds lie in a folder of the data directory beside the library.
  if (path.startsWith(MY_SOUNDS_PREFIX)) return dataFolderFileUrl('my-sounds', path.slice(MY_SOUNDS_PREFIX.length), path);
  const rest = libraryRelativePart(path);
  if (!rest) return path;

  if (soundsDir !== null) {
    // Keep to whichever separator style the host's directory text uses.
    const sep = soundsDir.includes('\\') ? '\\' : '/';
    const dir = soundsDir.endsWith(sep) ? soundsDir.slice(0, -1) : soundsDir;
    const relative = (rest.startsWith(sep) ? rest.slice(1) : rest).split('/').join(sep);
    return convertFileSrc(`${dir}${sep}${relative}`);
  }

  return dataFolderFileUrl('sounds', rest, path);
}

// Without a reported directory, ask the host where its data lives. The path services
// are loaded only here, so they stay out of the main bundle.
async function dataFolderFileUrl(folder: string, rest: string, fallback: string): Promise<string> {
  try {
    const { appDataDir, join } = await import('../host/path');
    return convertFileSrc(await join(await appDataDir(), folder, rest));
  } catch {
    return fallback;
  }
}

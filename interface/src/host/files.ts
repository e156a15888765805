/** The scheme through which the host serves files of the data directory and of the sound
 * library shipped with the program to the page. */
export const FILE_SCHEME = 'sonvale-file';

/** Turns an absolute file path into the address under which the host serves it. */
export function convertFileSrc(filePath: string): string {
  return `${FILE_SCHEME}://localhost/${encodeURIComponent(filePath)}`;
}

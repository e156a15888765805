import { MY_SOUNDS_FOLDER } from './mySounds';
import type { SoundSource } from './types';

/** Whether the sound plays a file of the sound library (in whole or in part); the user's own files are not of it. */
export function isRecording(source: SoundSource): boolean {
  if (source.kind === 'file') return !source.path.startsWith(`/${MY_SOUNDS_FOLDER}/`);
  if (source.kind === 'mix') return source.parts.some((part) => isRecording(part.source));
  return false;
}

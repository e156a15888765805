import type { SoundSource } from './types';

/** Whether the sound plays a file of the sound library (in whole or in part). */
export function isRecording(source: SoundSource): boolean {
  if (source.kind === 'file') return true;
  if (source.kind === 'mix') return source.parts.some((part) => isRecording(part.source));
  return false;
}

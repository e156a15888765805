/**
 * A failure text as the host and the controller give it: a sentence for the user on its
 * first line, then the words of the system or library that failed, if any.
 */
export function failureLines(text: string): { sentence: string; detail: string } {
  const end = text.indexOf('\n');
  return end < 0 ? { sentence: text, detail: '' } : { sentence: text.slice(0, end), detail: text.slice(end + 1) };
}

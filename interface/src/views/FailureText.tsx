import './FailureText.css';
import { failureLines } from './failureLines';

/**
 * A failure as the window shows it: the sentence the user reads, and below it, smaller,
 * the words of the system or library that failed, for whoever needs them.
 */
export function FailureText({ text, class: className }: { text: string; class: string }) {
  const { sentence, detail } = failureLines(text);
  return (
    <div class={className}>
      <div class="failureSentence">{sentence}</div>
      {detail !== '' && <div class="failureDetail">{detail}</div>}
    </div>
  );
}

import './SavePresetDialog.css';
import type { JSX } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';

export interface SavePresetDialogProps {
  name: string;
  /** A preset of this name exists: the dialog asks whether to replace it. */
  replacing: string | null;
  onNameInput: (name: string) => void;
  onSubmit: () => void;
  onClose: () => void;
}

/**
 * Asks for a preset's name. A modal dialog of the page: the page behind it is inert, Esc
 * and a click on the overlay around its panel close it, and Tab goes round its own controls.
 */
export function SavePresetDialog({ name, replacing, onNameInput, onSubmit, onClose }: SavePresetDialogProps) {
  const dialogRef = useRef<HTMLDialogElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  // Where the pointer went down: a press in the panel released over the overlay (a text
  // selection dragged too far) does not close the dialog.
  const pressedOnOverlay = useRef(false);
  useLayoutEffect(() => {
    dialogRef.current?.showModal();
    inputRef.current?.focus();
  }, []);

  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLDialogElement>) => {
    if (event.key !== 'Tab') return;
    // The page behind is inert; past the last control the focus would leave the page.
    const controls = [...event.currentTarget.querySelectorAll<HTMLElement>('input, button:not(:disabled)')];
    const edge = event.shiftKey ? controls[0] : controls[controls.length - 1];
    if (document.activeElement !== edge) return;
    event.preventDefault();
    (event.shiftKey ? controls[controls.length - 1] : controls[0])?.focus();
  };

  return (
    <dialog
      ref={dialogRef}
      class="dialogOverlay"
      aria-label="保存预设"
      onCancel={(event) => {
        // Esc: the panel's state closes the dialog, not the browser.
        event.preventDefault();
        onClose();
      }}
      onKeyDown={onKeyDown}
      onPointerDown={(event) => (pressedOnOverlay.current = event.target === event.currentTarget)}
      onClick={(event) => {
        if (event.target === event.currentTarget && pressedOnOverlay.current) onClose();
      }}
    >
      <div class="dialogPanel">
        <div class="dialogTitle">保存预设</div>
        <form
          onSubmit={(event) => {
            event.preventDefault();
            onSubmit();
          }}
        >
          <input
            ref={inputRef}
            class="dialogInput"
            type="text"
            value={name}
            placeholder="预设名称"
            aria-describedby={replacing !== null ? 'dialogQuestion' : undefined}
            onInput={(event) => onNameInput(event.currentTarget.value)}
          />
          {replacing !== null && (
            <p class="dialogQuestion" id="dialogQuestion" role="alert">
              已有名为“{replacing}”的预设，要替换它吗？
            </p>
          )}
          <div class="dialogActions">
            <button type="button" class="dialogButton" onClick={onClose}>
              取消
            </button>
            <button type="submit" class="dialogButtonPrimary" disabled={name.trim() === ''}>
              {replacing !== null ? '替换' : '保存'}
            </button>
          </div>
        </form>
      </div>
    </dialog>
  );
}

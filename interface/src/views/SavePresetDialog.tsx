import './SavePresetDialog.css';
import type { JSX } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { texts } from '../i18n';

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

  const t = texts();
  return (
    <dialog
      ref={dialogRef}
      class="dialogOverlay"
      aria-label={t.savePresetTitle}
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
        <div class="dialogTitle">{t.savePresetTitle}</div>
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
            placeholder={t.presetNamePlaceholder}
            aria-describedby={replacing !== null ? 'dialogQuestion' : undefined}
            onInput={(event) => onNameInput(event.currentTarget.value)}
          />
          {replacing !== null && (
            <p class="dialogQuestion" id="dialogQuestion" role="alert">
              {t.replacePresetQuestion(replacing)}
            </p>
          )}
          <div class="dialogActions">
            <button type="button" class="dialogButton" onClick={onClose}>
              {t.cancel}
            </button>
            <button type="submit" class="dialogButtonPrimary" disabled={name.trim() === ''}>
              {replacing !== null ? t.replace : t.save}
            </button>
          </div>
        </form>
      </div>
    </dialog>
  );
}

import './SavePresetDialog.css';
import { useEffect, useRef } from 'preact/hooks';

export interface SavePresetDialogProps {
  name: string;
  onNameInput: (name: string) => void;
  onSubmit: () => void;
  onClose: () => void;
}

/** Asks for a preset's name; the overlay around the panel closes it. */
export function SavePresetDialog({ name, onNameInput, onSubmit, onClose }: SavePresetDialogProps) {
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    inputRef.current?.focus();
  }, []);
  return (
    <div
      class="dialogOverlay"
      role="dialog"
      aria-modal="true"
      aria-label="保存预设"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div class="dialogPanel" onClick={(event) => event.stopPropagation()}>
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
            onInput={(event) => onNameInput(event.currentTarget.value)}
          />
          <div class="dialogActions">
            <button type="button" class="dialogButton" onClick={onClose}>
              取消
            </button>
            <button type="submit" class="dialogButtonPrimary" disabled={name.trim() === ''}>
              保存
            </button>
          </div>
        </form>
      </div>
    </div>
  );
}

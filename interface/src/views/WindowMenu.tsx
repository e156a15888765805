import './WindowMenu.css';
import type { JSX } from 'preact';
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { LANGUAGES, texts, type Language } from '../i18n';
import { StrokeIcon } from './StrokeIcon';

export interface WindowMenuProps {
  hasTracks: boolean;
  onTogglePlay: () => void;
  /** The window's own ways out; absent in a plain browser, which has its own. */
  onCloseWindow?: () => void;
  onQuit?: () => void;
  /** The language chosen (null: the system's), and the way to choose another. */
  languageChoice: Language | null;
  onChooseLanguage: (choice: Language | null) => void;
}

interface Item {
  label: string;
  /** As the keys are written on the item, and for aria-keyshortcuts. */
  keys?: string;
  ariaKeys?: string;
  disabled?: boolean;
  /** A choice among several: whether it is the one chosen. */
  checked?: boolean;
  /** The first item of a group after another. */
  groupStart?: boolean;
  run: () => void;
}

const ITEMS = '[role^="menuitem"]:not([aria-disabled="true"])';

/**
 * The window's menu beside the mixer's title: the ways to close the window and to end the
 * program (the only way on a desktop without a tray, where closing minimises), each with
 * its key. Arrow keys move between its items, Esc closes it.
 */
export function WindowMenu({ hasTracks, onTogglePlay, onCloseWindow, onQuit, languageChoice, onChooseLanguage }: WindowMenuProps) {
  const [open, setOpen] = useState(false);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const t = texts();
  const language = (choice: Language | null, label: string, groupStart = false): Item => ({
    label,
    checked: languageChoice === choice,
    groupStart,
    run: () => onChooseLanguage(choice),
  });
  const items: Item[] = [
    { label: t.menuPlayPause, keys: t.keySpace, ariaKeys: 'Space', disabled: !hasTracks, run: onTogglePlay },
    ...(onCloseWindow ? [{ label: t.menuCloseWindow, keys: 'Ctrl+W', ariaKeys: 'Control+W', run: onCloseWindow }] : []),
    ...(onQuit ? [{ label: t.menuQuit, keys: 'Ctrl+Q', ariaKeys: 'Control+Q', run: onQuit }] : []),
    language(null, t.languageSystem, true),
    ...LANGUAGES.map((code) => language(code, t.languageNames[code])),
  ];

  // Before the next key arrives: a second ArrowDown already moves within the menu.
  useLayoutEffect(() => {
    if (!open) return undefined;
    menuRef.current?.querySelector<HTMLElement>(ITEMS)?.focus();
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!menuRef.current?.contains(target) && !buttonRef.current?.contains(target)) setOpen(false);
    };
    document.addEventListener('pointerdown', onPointerDown);
    return () => document.removeEventListener('pointerdown', onPointerDown);
  }, [open]);

  const close = (refocus: boolean) => {
    setOpen(false);
    if (refocus) buttonRef.current?.focus();
  };
  const onMenuKey = (event: JSX.TargetedKeyboardEvent<HTMLDivElement>) => {
    const enabled = [...(menuRef.current?.querySelectorAll<HTMLElement>(ITEMS) ?? [])];
    const at = enabled.indexOf(document.activeElement as HTMLElement);
    if (event.key === 'Escape') {
      event.preventDefault();
      close(true);
    } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      enabled[(at + step + enabled.length) % enabled.length]?.focus();
    } else if (event.key === 'Home' || event.key === 'End') {
      event.preventDefault();
      enabled[event.key === 'Home' ? 0 : enabled.length - 1]?.focus();
    } else if (event.key === 'Tab') {
      setOpen(false);
    }
  };

  return (
    <div class="windowMenu">
      <button
        ref={buttonRef}
        type="button"
        class="windowMenuButton"
        title={t.menu}
        aria-label={t.menu}
        aria-haspopup="menu"
        aria-expanded={open ? 'true' : 'false'}
        onClick={() => setOpen(!open)}
        onKeyDown={(event) => {
          if (event.key !== 'ArrowDown') return;
          event.preventDefault();
          setOpen(true);
        }}
      >
        <StrokeIcon class="windowMenuIcon" size={18}>
          <path d="M4 7h16M4 12h16M4 17h16" />
        </StrokeIcon>
      </button>
      {open && (
        <div ref={menuRef} class="windowMenuList" role="menu" aria-label={t.menu} onKeyDown={onMenuKey}>
          {items.map((item) => (
            <button
              key={item.label}
              type="button"
              role={item.checked === undefined ? 'menuitem' : 'menuitemradio'}
              aria-checked={item.checked === undefined ? undefined : item.checked ? 'true' : 'false'}
              class={item.groupStart ? 'windowMenuItem windowMenuItemGroupStart' : 'windowMenuItem'}
              tabIndex={-1}
              aria-keyshortcuts={item.ariaKeys}
              aria-disabled={item.disabled ? 'true' : undefined}
              onClick={() => {
                if (item.disabled) return;
                close(true);
                item.run();
              }}
            >
              <span>{item.label}</span>
              {item.keys !== undefined && <kbd class="windowMenuKeys">{item.keys}</kbd>}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

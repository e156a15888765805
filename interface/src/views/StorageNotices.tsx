import './StorageNotices.css';
import { FailureText } from './FailureText';
import { texts } from '../i18n';

export interface StorageNoticesProps {
  saveError: string;
  loadNotice: string;
  onRetrySave: () => void;
  onDismissLoadNotice: () => void;
}

/**
 * What the user must know about the stored mix and presets: changes that could not be
 * saved (shown until a save succeeds) and, once, a stored state that could not be read.
 */
export function StorageNotices({ saveError, loadNotice, onRetrySave, onDismissLoadNotice }: StorageNoticesProps) {
  if (saveError === '' && loadNotice === '') return null;
  return (
    <div class="storageNotices">
      {saveError !== '' && (
        <div class="storageNotice storageNoticeError" role="alert">
          <FailureText class="storageNoticeText" text={saveError} />
          <button type="button" class="storageNoticeButton" onClick={onRetrySave}>
            {texts().retry}
          </button>
        </div>
      )}
      {loadNotice !== '' && (
        <div class="storageNotice" role="status">
          <FailureText class="storageNoticeText" text={loadNotice} />
          <button type="button" class="storageNoticeButton" onClick={onDismissLoadNotice}>
            {texts().gotIt}
          </button>
        </div>
      )}
    </div>
  );
}

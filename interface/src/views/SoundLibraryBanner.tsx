import './SoundLibraryBanner.css';
import type { JSX } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { formatBytes, formatSpeed } from '../controller';
import { FailureText } from './FailureText';
import type { DownloadProgress, LibraryHint } from './types';
import { texts } from '../i18n';

export interface SoundLibraryBannerProps {
  downloading: boolean;
  downloadError: string;
  downloadProgress: DownloadProgress | null;
  /** The recording asked for last: the banner says what it needs and draws the eye. */
  hint: LibraryHint | null;
  onInstallSounds: () => void;
  onCancelInstall: () => void;
}

/** What the banner says to a click on a recording it cannot play yet. */
export function libraryHintText(hint: LibraryHint, downloading: boolean): string {
  return downloading ? texts().hintAfterDownload(hint.soundName) : texts().hintNeedsDownload(hint.soundName);
}

// A ring that swells twice around the banner; its colour changes, nothing moves.
const ATTENTION: Keyframe[] = [
  { boxShadow: '0 0 0 0 #2dd4bf00', borderColor: 'var(--border-color)' },
  { boxShadow: '0 0 0 4px #2dd4bf66', borderColor: 'var(--primary-color-light)' },
  { boxShadow: '0 0 0 0 #2dd4bf00', borderColor: 'var(--border-color)' },
];

/**
 * Says that the recordings are missing and offers to download them, with the download's
 * progress and a way to stop it; after a failure, why, and a way to try again.
 */
export function SoundLibraryBanner({
  downloading,
  downloadError,
  downloadProgress,
  hint,
  onInstallSounds,
  onCancelInstall,
}: SoundLibraryBannerProps) {
  const bannerRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (hint !== null) bannerRef.current?.animate(ATTENTION, { duration: 700, iterations: 2, easing: 'ease-in-out' });
  }, [hint?.count]);
  // Once every byte is in, the pack is being unpacked: that runs to its end.
  const unpacking = downloading && downloadProgress?.done === true;
  return (
    <div class="assetsBanner" ref={bannerRef}>
      <div class="assetsBannerText">
        <div>{texts().libraryMissing}</div>
        {hint !== null && <div class="assetsBannerHint">{libraryHintText(hint, downloading)}</div>}
        {downloading && downloadProgress && <DownloadProgressBlock progress={downloadProgress} />}
      </div>
      {downloading ? (
        <button
          type="button"
          class="assetsBannerButton assetsBannerButtonCancel"
          disabled={unpacking}
          onClick={onCancelInstall}
        >
          {unpacking ? texts().installing : texts().cancel}
        </button>
      ) : (
        <button type="button" class="assetsBannerButton" onClick={onInstallSounds}>
          {downloadError !== '' ? texts().retry : texts().downloadLibrary}
        </button>
      )}
      {/* Screen readers hear the failure from the page's live region. */}
      {downloadError !== '' && <FailureText class="assetsBannerError" text={downloadError} />}
    </div>
  );
}

function DownloadProgressBlock({ progress }: { progress: DownloadProgress }) {
  const { downloadedBytes, totalBytes, bytesPerSec } = progress;
  // A size of 0 is as good as unknown: there is no share to show.
  const sizeKnown = typeof totalBytes === 'number' && totalBytes !== 0;
  const share = sizeKnown ? (downloadedBytes / totalBytes) * 100 : 0;
  const fillStyle: JSX.CSSProperties = { width: `${Math.min(100, share)}%` };
  return (
    <div class="assetsBannerProgressBlock">
      <div class="assetsBannerProgressMeta">
        {sizeKnown ? (
          <>
            <span>{`${Math.min(100, Math.floor(share))}%`}</span>
            <span>{`${formatBytes(downloadedBytes)} / ${formatBytes(totalBytes)}`}</span>
          </>
        ) : (
          <span>{texts().received(formatBytes(downloadedBytes))}</span>
        )}
        <span>{formatSpeed(bytesPerSec)}</span>
      </div>
      {sizeKnown && (
        <div class="assetsBannerProgressTrack">
          <div class="assetsBannerProgressFill" style={fillStyle} />
        </div>
      )}
    </div>
  );
}

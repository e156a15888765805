import './SoundLibraryBanner.css';
import type { JSX } from 'preact';
import { formatBytes, formatSpeed } from '../controller';
import type { DownloadProgress } from './types';

export interface SoundLibraryBannerProps {
  downloading: boolean;
  downloadError: string;
  downloadProgress: DownloadProgress | null;
  onInstallSounds: () => void;
}

/** Says that the recordings are missing and offers to download them, with the download's progress. */
export function SoundLibraryBanner({ downloading, downloadError, downloadProgress, onInstallSounds }: SoundLibraryBannerProps) {
  return (
    <div class="assetsBanner">
      <div class="assetsBannerText">
        <div>未检测到音频资源，需要下载后才能播放。</div>
        {downloading && downloadProgress && <DownloadProgressBlock progress={downloadProgress} />}
      </div>
      <button type="button" class="assetsBannerButton" disabled={downloading} onClick={onInstallSounds}>
        {downloading ? '下载中…' : '下载音频资源'}
      </button>
      {/* Screen readers hear the failure from the page's live region. */}
      {downloadError !== '' && <div class="assetsBannerError">{downloadError}</div>}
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
        <span>{sizeKnown ? `${Math.min(100, Math.floor(share))}%` : formatBytes(downloadedBytes)}</span>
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

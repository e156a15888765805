import { setSoundsDir } from '../audio';
import { SOUNDS_DOWNLOAD_PROGRESS } from '../host/trayContract';
import { texts } from '../i18n';
import { ignore, type Cleanups } from './cleanups';
import type { HostApi } from './hostApi';
import type { DownloadProgress, LibraryHint } from './types';


/**
 * Whether the recorded sounds are installed, and their download and installation, which
 * the host carries out and reports on. Active only inside the desktop host.
 */
export class SoundLibrary {
  installed = true;
  downloading = false;
  error = '';
  progress: DownloadProgress | null = null;
  /** The recording asked for last while the pack was missing. */
  hint: LibraryHint | null = null;
  /** Counts the installations started; one the user stopped is left behind by the count. */
  private attempt = 0;

  constructor(
    private readonly host: HostApi,
    private readonly notices: {
      changed(): void;
      /** Recordings that failed to load before can load now. */
      installed(): Promise<void>;
    },
  ) {}

  /** Asks the host for the library's status and listens to its download reports. */
  start(cleanups: Cleanups): void {
    this.requestStatus();
    void cleanups.keep(this.host.listen(SOUNDS_DOWNLOAD_PROGRESS, (payload) => this.onProgress(payload)));
  }

  /**
   * Downloads and installs the sound pack; never fails (a failure lands in `error`: a
   * short sentence, then the host's detail on the lines below it).
   */
  async install(): Promise<void> {
    if (!this.host.isDesktopHost() || this.downloading) return;
    const attempt = ++this.attempt;
    this.downloading = true;
    this.error = '';
    this.progress = { downloadedBytes: 0, totalBytes: null, bytesPerSec: 0, done: false };
    this.notices.changed();
    let answer: unknown;
    try {
      answer = await this.host.invoke<unknown>('install_sounds');
    } catch (error) {
      // A stopped installation ends as the user left it: nothing to tell.
      if (attempt === this.attempt) this.fail(error instanceof Error ? error.message : String(error));
      return;
    }
    // Only the host's own word that the library counts as installed hides the banner:
    // recordings would fail to load otherwise, and the banner be back at the next start.
    if (!isInstalledStatus(answer)) {
      if (attempt === this.attempt) this.fail(texts().incompletePack); // installed, yet its marker is missing
      return;
    }
    // Installed, even if the stop came too late to hold it.
    const current = attempt === this.attempt;
    this.installed = true;
    this.hint = null;
    if (current) this.downloading = false;
    this.notices.changed();
    await this.notices.installed().catch(ignore);
  }

  private fail(text: string): void {
    this.error = text;
    this.downloading = false;
    this.notices.changed();
  }

  /**
   * Stops the download under way: the banner is back as it was before at once, and the
   * host drops what it received. Once the download is done the unpacking runs on.
   */
  cancel(): void {
    if (!this.downloading || this.progress?.done) return;
    this.attempt++;
    this.downloading = false;
    this.progress = null;
    this.notices.changed();
    this.host.invoke('cancel_install_sounds').catch(ignore);
  }

  /** A recording was asked for while the pack is missing: the banner points the way to it. */
  pointAt(soundName: string): void {
    this.hint = { soundName, count: (this.hint?.count ?? 0) + 1 };
    this.notices.changed();
  }

  private requestStatus(): void {
    this.host.invoke<unknown>('sounds_status').then(
      (answer) => {
        const status = typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>) : {};
        this.installed = isInstalledStatus(answer);
        setSoundsDir(typeof status.sounds_dir === 'string' ? status.sounds_dir : null);
        this.notices.changed();
      },
      () => {
        this.installed = false;
        setSoundsDir(null);
        this.notices.changed();
      },
    );
  }

  private onProgress(payload: unknown): void {
    // Reports of a download the user stopped, still arriving, are not shown.
    if (!this.downloading || typeof payload !== 'object' || payload === null) return;
    const report = payload as Record<string, unknown>;
    const number = (value: unknown) => (typeof value === 'number' ? value : null);
    this.progress = {
      downloadedBytes: number(report.downloaded_bytes) ?? 0,
      totalBytes: number(report.total_bytes),
      bytesPerSec: number(report.bytes_per_sec) ?? 0,
      done: report.done === true,
    };
    this.notices.changed();
  }
}

/** Whether a host's sound-library status says installed: only the boolean true does. */
function isInstalledStatus(answer: unknown): boolean {
  return typeof answer === 'object' && answer !== null && (answer as Record<string, unknown>).installed === true;
}

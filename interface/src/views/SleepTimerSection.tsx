import './SleepTimerSection.css';
import type { JSX } from 'preact';
import { formatSleepLabel, parseCustomMinutes, SLEEP_MINUTES_HINT } from '../controller';

export interface SleepTimerSectionProps {
  sleepRemainingMs: number | null;
  sleepFading: boolean;
  customMinutes: string;
  onCustomMinutesInput: (text: string) => void;
  onStartSleepTimer: (minutes: number) => void;
  onCancelSleepTimer: () => void;
}

const HINT_ID = 'sleepTimerHint';

/** The sleep timer: two fixed durations and a field for any number of minutes, or a cancel button while it runs. */
export function SleepTimerSection({
  sleepRemainingMs,
  sleepFading,
  customMinutes,
  onCustomMinutesInput,
  onStartSleepTimer,
  onCancelSleepTimer,
}: SleepTimerSectionProps) {
  const running = sleepRemainingMs !== null && sleepRemainingMs !== undefined;
  // The field keeps what was typed; what it cannot take it says, and 计时 stays off.
  const minutes = parseCustomMinutes(customMinutes);
  const refused = minutes === null && customMinutes.trim() !== '';
  let status = '未开启';
  if (running) status = sleepFading ? '正在停止...' : `剩余 ${formatSleepLabel(sleepRemainingMs)}`;

  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    // An input method's Enter only ends the composition.
    if (event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    if (minutes !== null) onStartSleepTimer(minutes);
  };

  return (
    <section class="mixerSection">
      <div class="mixerSectionHeader">
        <span class="mixerSectionTitle">睡眠定时器</span>
        <span class="sleepTimerStatus">{status}</span>
      </div>
      <div class="sleepTimerControls">
        {running ? (
          <button type="button" class="sleepTimerButtonDanger" onClick={onCancelSleepTimer}>
            取消定时器
          </button>
        ) : (
          <>
            <button type="button" class="sleepTimerButton" onClick={() => onStartSleepTimer(15)}>
              15 分钟
            </button>
            <button type="button" class="sleepTimerButton" onClick={() => onStartSleepTimer(30)}>
              30 分钟
            </button>
            <input
              class="sleepTimerInput"
              type="text"
              inputMode="numeric"
              autoComplete="off"
              value={customMinutes}
              placeholder="自定义分钟"
              aria-label="自定义睡眠定时器分钟数，回车或点击开始"
              aria-invalid={refused ? 'true' : undefined}
              aria-describedby={refused ? HINT_ID : undefined}
              onInput={(event) => onCustomMinutesInput(event.currentTarget.value)}
              onKeyDown={onKeyDown}
            />
            <button
              type="button"
              class="sleepTimerStartButton"
              disabled={minutes === null}
              onClick={() => {
                if (minutes !== null) onStartSleepTimer(minutes);
              }}
            >
              计时
            </button>
            {refused && (
              <p class="sleepTimerHint" id={HINT_ID}>
                {SLEEP_MINUTES_HINT}
              </p>
            )}
          </>
        )}
      </div>
    </section>
  );
}

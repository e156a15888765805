import './SleepTimerSection.css';
import type { JSX } from 'preact';
import { formatSleepLabel, parseCustomMinutes, sanitizeMinutesInput } from '../controller';

export interface SleepTimerSectionProps {
  sleepRemainingMs: number | null;
  sleepFading: boolean;
  customMinutes: string;
  onCustomMinutesInput: (text: string) => void;
  onStartSleepTimer: (minutes: number) => void;
  onCancelSleepTimer: () => void;
}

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
  const minutes = parseCustomMinutes(customMinutes);
  let status = '未开启';
  if (running) status = sleepFading ? '正在停止...' : `剩余 ${formatSleepLabel(sleepRemainingMs)}`;

  const onInput = (event: JSX.TargetedEvent<HTMLInputElement>) => {
    const field = event.currentTarget;
    const digits = sanitizeMinutesInput(field.value);
    // When the edit only added non-digits the text stays the same and nothing
    // redraws, so the field is corrected here.
    if (field.value !== digits) field.value = digits;
    onCustomMinutesInput(digits);
  };
  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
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
              onInput={onInput}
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
          </>
        )}
      </div>
    </section>
  );
}

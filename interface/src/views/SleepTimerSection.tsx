import './SleepTimerSection.css';
import type { JSX } from 'preact';
import { formatSleepLabel, parseCustomMinutes, sleepMinutesHint } from '../controller';
import { texts } from '../i18n';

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
  const t = texts();
  let status = t.sleepOff;
  if (running) status = sleepFading ? t.sleepStopping : t.sleepRemaining(formatSleepLabel(sleepRemainingMs));

  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    // An input method's Enter only ends the composition.
    if (event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    if (minutes !== null) onStartSleepTimer(minutes);
  };

  return (
    <section class="mixerSection">
      <div class="mixerSectionHeader">
        <span class="mixerSectionTitle">{t.sleepTimer}</span>
        <span class="sleepTimerStatus">{status}</span>
      </div>
      <div class="sleepTimerControls">
        {running ? (
          <button type="button" class="sleepTimerButtonDanger" onClick={onCancelSleepTimer}>
            {t.cancelSleepTimer}
          </button>
        ) : (
          <>
            <button type="button" class="sleepTimerButton" onClick={() => onStartSleepTimer(15)}>
              {t.sleepMinutes(15)}
            </button>
            <button type="button" class="sleepTimerButton" onClick={() => onStartSleepTimer(30)}>
              {t.sleepMinutes(30)}
            </button>
            <input
              class="sleepTimerInput"
              type="text"
              inputMode="numeric"
              autoComplete="off"
              value={customMinutes}
              placeholder={t.customMinutesPlaceholder}
              aria-label={t.customMinutesLabel}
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
              {t.startSleepTimer}
            </button>
            {refused && (
              <p class="sleepTimerHint" id={HINT_ID}>
                {sleepMinutesHint()}
              </p>
            )}
          </>
        )}
      </div>
    </section>
  );
}

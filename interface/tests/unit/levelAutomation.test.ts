// Writing a level plan onto the audio clock, with a stand-in for the context that records
// every automation call and lets the test move the clock and end the wake-up sources.
import { describe, expect, it } from 'vitest';
import { LevelAutomation, LevelPlan, seededRandom, type AutomationSpacing } from '../../src/audio';

type Event = { kind: 'set' | 'ramp' | 'cancel'; value: number; time: number };

class FakeSource {
  offset = { value: 1 };
  startAt = NaN;
  stopAt = NaN;
  connected = false;
  onended: (() => void) | null = null;
  connect() {
    this.connected = true;
  }
  disconnect() {
    this.connected = false;
  }
  start(time: number) {
    this.startAt = time;
  }
  stop(time = 0) {
    this.stopAt = time;
  }
}

function fakeContext(startTime: number) {
  const events: Event[] = [];
  const sources: FakeSource[] = [];
  const param = {
    setValueAtTime: (value: number, time: number) => void events.push({ kind: 'set', value, time }),
    linearRampToValueAtTime: (value: number, time: number) => void events.push({ kind: 'ramp', value, time }),
    cancelScheduledValues: (time: number) => void events.push({ kind: 'cancel', value: NaN, time }),
  } as unknown as AudioParam;
  const context = {
    currentTime: startTime,
    createConstantSource: () => {
      const source = new FakeSource();
      sources.push(source);
      return source as unknown as ConstantSourceNode;
    },
  };
  /** The wake-up waiting to end, if any. */
  const pendingWake = () => sources.filter((source) => source.connected && source.onended && !(source.stopAt < source.startAt));
  /** Moves the clock to the pending wake-up's end and lets it end. */
  const wakeUp = () => {
    const [wake] = pendingWake();
    context.currentTime = wake.stopAt;
    wake.onended!();
  };
  return { context, param, events, sources, pendingWake, wakeUp };
}

const SPACING: AutomationSpacing = { horizon: 60, refillBefore: 20, knot: 0.5 };
const swell = (seed = 3, time = 0, gain = 1) => new LevelPlan('swell', seededRandom(seed), { time, gain });
/** The same plan drawn again, to read levels the automation's own copy has forgotten. */
const reference = swell;

describe('writing a plan ahead of the audio clock', () => {
  it('sets the level now, then ramps a knot apart on the plan a horizon ahead, and arms a wake-up', () => {
    const { context, param, events, pendingWake } = fakeContext(5);
    new LevelAutomation(context, param, swell(), 0, SPACING);
    expect(events[0]).toEqual({ kind: 'set', value: 1, time: 5 });
    const ramps = events.slice(1);
    expect(ramps.every((event) => event.kind === 'ramp')).toBe(true);
    const plan = reference();
    let previous = 5;
    for (const { time, value } of ramps) {
      expect(time - previous).toBeGreaterThan(0);
      expect(time - previous).toBeLessThanOrEqual(0.5 + 1e-9);
      expect(value).toBeCloseTo(plan.gainAt(time - 5), 12);
      previous = time;
    }
    expect(previous).toBeGreaterThanOrEqual(65);
    expect(previous).toBeLessThan(65.5);
    const [wake] = pendingWake();
    expect([wake.startAt, wake.offset.value, wake.connected]).toEqual([previous - 20, 0, true]);
  });

  it('each wake-up writes the next stretch: four hours without a gap, one wake-up at a time', () => {
    const { context, param, events, pendingWake, wakeUp } = fakeContext(0);
    new LevelAutomation(context, param, swell(), 0, SPACING);
    let shortest = Infinity;
    while (context.currentTime < 4 * 3600) {
      shortest = Math.min(shortest, events[events.length - 1].time - context.currentTime);
      expect(pendingWake()).toHaveLength(1);
      wakeUp();
    }
    expect(shortest).toBeGreaterThanOrEqual(SPACING.horizon - SPACING.refillBefore - SPACING.knot);
    const plan = reference();
    const faults = events.slice(1).filter((event, i) => {
      const gap = event.time - events[i].time;
      return event.kind !== 'ramp' || gap <= 0 || gap > 0.5 + 1e-9 || Math.abs(event.value - plan.gainAt(event.time)) > 1e-12;
    });
    expect(faults).toEqual([]);
  });

  it('a new plan takes over from now: what was written ahead is cancelled and the level now set', () => {
    const { context, param, events, pendingWake } = fakeContext(0);
    const automation = new LevelAutomation(context, param, swell(), 0, SPACING);
    const oldWake = pendingWake()[0];
    context.currentTime = 30;
    const level = automation.level();
    expect(level).toBeCloseTo(reference().gainAt(30), 12);
    const written = events.length;
    const next = new LevelPlan('comeAndGo', seededRandom(9), { time: automation.planTime(), gain: level });
    automation.replace(next, automation.planTime());
    expect(events.slice(written, written + 2)).toEqual([
      { kind: 'cancel', value: NaN, time: 30 },
      { kind: 'set', value: level, time: 30 },
    ]);
    expect(events[events.length - 1].time).toBeGreaterThanOrEqual(90);
    expect(pendingWake()).not.toContain(oldWake);
    // The old wake-up ending changes nothing.
    const before = events.length;
    oldWake.onended?.();
    expect(events.length).toBe(before);
  });

  it('a steady plan is one value with nothing ahead; stopping cancels ahead and stays silent', () => {
    const steady = fakeContext(2);
    new LevelAutomation(steady.context, steady.param, new LevelPlan('steady', seededRandom(1), { time: 0, gain: 1 }), 0, SPACING);
    expect(steady.events).toEqual([{ kind: 'set', value: 1, time: 2 }]);
    expect(steady.pendingWake()).toEqual([]);

    const { context, param, events, pendingWake } = fakeContext(0);
    const automation = new LevelAutomation(context, param, swell(), 0, SPACING);
    const [wake] = pendingWake();
    context.currentTime = 10;
    automation.stop();
    expect(events[events.length - 1]).toEqual({ kind: 'cancel', value: NaN, time: 10 });
    const before = events.length;
    context.currentTime = wake.stopAt;
    wake.onended?.();
    expect(events.length).toBe(before);
  });
});

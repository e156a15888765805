import { segmentGain, type LevelPlan, type LevelSegment } from './variationPlan';

/** How far ahead a plan is written onto the audio clock, all in seconds of that clock. */
export interface AutomationSpacing {
  /** How far past the present the automation reaches after each filling. */
  horizon: number;
  /** How long before the written automation runs out it is filled again. */
  refillBefore: number;
  /** The longest straight line between two written points of a moving level. */
  knot: number;
}

/** The context side the automation needs: its clock and a source whose end wakes it. */
export type AutomationContext = Pick<BaseAudioContext, 'currentTime' | 'createConstantSource'>;

/** The next point to write: a segment and the number of its knots already written. */
interface Cursor {
  segment: LevelSegment;
  written: number;
}

/**
 * Writes a level plan onto a gain parameter ahead of the audio clock, as straight ramps
 * between points a knot apart, and fills it again when the audio clock comes near the end
 * of what is written. What wakes it is a silent source scheduled on the same clock, not a
 * page timer: a suspended context holds the level and the plan together, a page whose
 * timers are slowed down still gets its level in time.
 */
export class LevelAutomation {
  private plan: LevelPlan;
  /** Plan time `anchorPlan` is context time `anchorContext`. */
  private anchorPlan: number;
  private anchorContext: number;
  private cursor!: Cursor;
  private wake: ConstantSourceNode | null = null;
  private stopped = false;

  constructor(
    private readonly context: AutomationContext,
    private readonly param: AudioParam,
    plan: LevelPlan,
    planTime: number,
    private readonly spacing: AutomationSpacing,
  ) {
    this.plan = plan;
    this.anchorPlan = planTime;
    this.anchorContext = context.currentTime;
    this.begin();
  }

  /** The plan followed. */
  get currentPlan(): LevelPlan {
    return this.plan;
  }

  /** Where the plan stands on the audio clock now. */
  planTime(): number {
    return this.anchorPlan + (this.context.currentTime - this.anchorContext);
  }

  /** The level the plan gives now. */
  level(): number {
    return this.plan.gainAt(this.planTime());
  }

  /** Follows another plan from now on, which starts from the level the old one is at. */
  replace(plan: LevelPlan, planTime: number): void {
    this.disarm();
    this.param.cancelScheduledValues(this.context.currentTime);
    this.plan = plan;
    this.anchorPlan = planTime;
    this.anchorContext = this.context.currentTime;
    this.begin();
  }

  /** Writes nothing more and takes back what was written after now. */
  stop(): void {
    this.stopped = true;
    this.disarm();
    this.param.cancelScheduledValues(this.context.currentTime);
  }

  private contextTime(planTime: number): number {
    return this.anchorContext + (planTime - this.anchorPlan);
  }

  private begin(): void {
    const now = this.anchorPlan;
    this.param.setValueAtTime(this.plan.gainAt(now), this.contextTime(now));
    const segment = this.plan.segmentAt(now);
    this.cursor = { segment, written: this.knotsUpTo(segment, now) };
    this.fill();
  }

  /** Knots of a segment are evenly spread; the last one is its end. */
  private knotCount(segment: LevelSegment): number {
    if (segment.end === Infinity || segment.from === segment.to) return 1;
    return Math.max(2, Math.ceil((segment.end - segment.start) / this.spacing.knot));
  }

  private knotTime(segment: LevelSegment, knot: number): number {
    if (knot === 0) return segment.start;
    return segment.start + ((segment.end - segment.start) * knot) / this.knotCount(segment);
  }

  /** How many of a segment's knots lie at or before plan time `t`: those are behind. */
  private knotsUpTo(segment: LevelSegment, t: number): number {
    if (segment.end === Infinity) return 0;
    const count = this.knotCount(segment);
    return Math.min(count, Math.floor(((t - segment.start) / (segment.end - segment.start)) * count));
  }

  /** Writes knots until the horizon, then arms the wake that writes the next stretch. */
  private fill(): void {
    if (this.stopped) return;
    const until = this.planTime() + this.spacing.horizon;
    let { segment, written } = this.cursor;
    let reached = this.knotTime(segment, written);
    while (reached < until) {
      // An endless hold keeps the level its start has reached: nothing more to write.
      if (segment.end === Infinity) break;
      if (written === this.knotCount(segment)) {
        segment = this.plan.segmentAt(segment.end);
        written = 0;
        continue;
      }
      written++;
      reached = this.knotTime(segment, written);
      const level = written === this.knotCount(segment) ? segment.to : segmentGain(segment, reached);
      this.param.linearRampToValueAtTime(level, this.contextTime(reached));
    }
    this.cursor = { segment, written };
    this.plan.forgetBefore(this.planTime());
    if (segment.end !== Infinity) this.arm(this.contextTime(reached) - this.spacing.refillBefore);
  }

  /** Calls `fill` when the audio clock reaches `time` (at once if it has passed). */
  private arm(time: number): void {
    const wake = this.context.createConstantSource();
    wake.offset.value = 0;
    // Connected, so the graph renders it and its end is noticed; it adds nothing.
    wake.connect(this.param);
    wake.onended = () => {
      wake.disconnect();
      if (this.wake !== wake) return;
      this.wake = null;
      this.fill();
    };
    const at = Math.max(time, this.context.currentTime);
    wake.start(at);
    wake.stop(at + 0.001);
    this.wake = wake;
  }

  private disarm(): void {
    const wake = this.wake;
    if (!wake) return;
    this.wake = null;
    // Left to end on its own: a source taken out of the graph before its end may never end.
    wake.onended = () => wake.disconnect();
    try {
      wake.stop(this.context.currentTime);
    } catch {
      // It has ended already and the news is on its way: its end disconnects it.
    }
  }
}

import { LevelAutomation, type AutomationSpacing } from './levelAutomation';
import { freshSeed, seededRandom } from './randomSource';
import { LevelPlan, type VariationMode } from './variationPlan';

/** Where a track's variation stands, for an engine that takes the track over. */
export interface VariationPosition {
  plan: LevelPlan;
  /** The plan time reached. */
  at: number;
}

// Written a minute ahead and filled again with twenty seconds left (in seconds of a plan
// at full scale); a moving level is drawn as straight lines half a second apart.
const SPACING: AutomationSpacing = { horizon: 60, refillBefore: 20, knot: 0.5 };

/**
 * The variation of one track: a gain node of its own, between its sound and the gain its
 * slider sets, that follows a level plan of the chosen mode on the audio clock. A steady
 * track's node simply stays at 1.
 */
export class TrackVariation {
  readonly node: GainNode;
  private automation: LevelAutomation | null = null;
  private readonly spacing: AutomationSpacing;

  constructor(
    private readonly context: BaseAudioContext,
    /** Shortens every duration of the plans (1 as shipped). */
    private readonly timescale = 1,
  ) {
    this.node = context.createGain();
    // The level moves slowly (a few dB a second at most): one value per render quantum,
    // a step of about a hundredth of a decibel, is as smooth to the ear as one per sample
    // and spares the engine working out the ramps sample by sample.
    this.node.gain.automationRate = 'k-rate';
    this.spacing = {
      horizon: SPACING.horizon * timescale,
      refillBefore: SPACING.refillBefore * timescale,
      knot: SPACING.knot * timescale,
    };
  }

  /** The share of the slider's level the track plays at now (1 when steady). */
  level(): number {
    return this.automation?.level() ?? 1;
  }

  /** Switches mode; the new one starts from the level the track is at now. */
  set(mode: VariationMode): void {
    if (mode === (this.automation?.currentPlan.mode ?? 'steady')) return;
    const at = this.automation?.planTime() ?? 0;
    const plan = new LevelPlan(mode, seededRandom(freshSeed()), { time: at, gain: this.level() }, this.timescale);
    if (this.automation) this.automation.replace(plan, at);
    else this.automation = new LevelAutomation(this.context, this.node.gain, plan, at, this.spacing);
  }

  /** Goes on from where another engine's variation of the same track stood. */
  continueFrom(position: VariationPosition): void {
    this.automation?.stop();
    this.automation = new LevelAutomation(this.context, this.node.gain, position.plan, position.at, this.spacing);
  }

  /** Where it stands now; none for a steady track that never varied. */
  position(): VariationPosition | null {
    if (!this.automation) return null;
    return { plan: this.automation.currentPlan, at: this.automation.planTime() };
  }

  stop(): void {
    this.automation?.stop();
    this.automation = null;
  }
}

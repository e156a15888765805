import { VARIATION_MODES, type VariationMode } from '../audio';

/** What each mode is called in the panel and read out by screen readers. */
export const VARIATION_LABELS: Record<VariationMode, string> = {
  steady: '恒定',
  swell: '起伏',
  comeAndGo: '时隐时现',
};

/**
 * The mode button's tooltip. It names the whole round rather than the mode a click leads
 * to: a tooltip on screen is not redrawn when its text changes, so after a click it
 * would name the mode the button had just become.
 */
export const VARIATION_TOOLTIP = `变化方式，点击依次切换：${VARIATION_MODES.map((mode) => VARIATION_LABELS[mode]).join(' → ')}`;

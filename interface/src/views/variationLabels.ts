import { VARIATION_MODES, type VariationMode } from '../audio';
import { texts } from '../i18n';

/** What a mode is called in the panel and read out by screen readers. */
export function variationLabel(mode: VariationMode): string {
  return texts().variationLabels[mode];
}

/**
 * The mode button's tooltip. It names the whole round rather than the mode a click leads
 * to: a tooltip on screen is not redrawn when its text changes, so after a click it
 * would name the mode the button had just become.
 */
export function variationTooltip(): string {
  return texts().variationTooltip(VARIATION_MODES.map(variationLabel).join(' → '));
}

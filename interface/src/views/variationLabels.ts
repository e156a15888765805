import type { VariationMode } from '../audio';

/** What each mode is called in the panel and read out by screen readers. */
export const VARIATION_LABELS: Record<VariationMode, string> = {
  steady: '恒定',
  swell: '起伏',
  comeAndGo: '时隐时现',
};

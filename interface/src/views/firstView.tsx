import { renderToString } from 'preact-render-to-string';
import { MixerController } from '../controller/MixerController';
import { App } from './App';

/**
 * The markup of the page's first view, drawn at build time into the document so the
 * engine can show it before any script has run; the page then takes it over as it is.
 * A controller that is never started draws what a started one shows first: the first
 * category, an empty mix, no banner (the library counts as installed until the host
 * says otherwise).
 */
export function renderFirstView(): string {
  return renderToString(<App controller={new MixerController({ localStorage: null })} />);
}

// The shared sheets first: every view's own sheet, imported by the view, comes after them.
import './styles/tokens.css';
import './styles/base.css';
import { hydrate, render } from 'preact';
import { MixerController } from './controller/MixerController';
import { currentLanguage } from './i18n';
import { App } from './views/App';

// The page has exactly one controller; it lives as long as the page.
const controller = new MixerController();
const root = document.getElementById('root')!;
controller.start();
// The built document holds the first view already, drawn at build time in Chinese: take it
// over, or draw it again in another language. The development server serves it without.
(root.firstElementChild && currentLanguage() === 'zh' ? hydrate : render)(<App controller={controller} />, root);

window.addEventListener(
  'pagehide',
  () => {
    render(null, root);
    controller.dispose();
  },
  { once: true },
);

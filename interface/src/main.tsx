// The shared sheets first: every view's own sheet, imported by the view, comes after them.
import './styles/tokens.css';
import './styles/base.css';
import { hydrate, render } from 'preact';
import { MixerController } from './controller/MixerController';
import { App } from './views/App';

// The page has exactly one controller; it lives as long as the page.
const controller = new MixerController();
const root = document.getElementById('root')!;
controller.start();
// The built document holds the first view already (drawn at build time): take it over.
// The development server serves the document without it.
(root.firstElementChild ? hydrate : render)(<App controller={controller} />, root);

window.addEventListener(
  'pagehide',
  () => {
    render(null, root);
    controller.dispose();
  },
  { once: true },
);

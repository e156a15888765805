// The shared sheets first: every view's own sheet, imported by the view, comes after them.
import './styles/tokens.css';
import './styles/base.css';
import { render } from 'preact';
import { MixerController } from './controller/MixerController';
import { App } from './views/App';

// The page has exactly one controller; it lives as long as the page.
const controller = new MixerController();
const root = document.getElementById('root')!;
controller.start();
render(<App controller={controller} />, root);

window.addEventListener(
  'pagehide',
  () => {
    render(null, root);
    controller.dispose();
  },
  { once: true },
);

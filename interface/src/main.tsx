import { render } from 'preact';

// Placeholder view until the mixer's views land.
render(<main class="app">Sonvale</main>, document.getElementById('root')!);

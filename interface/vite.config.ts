import { createServer, type Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

const esbuild = { jsx: 'automatic', jsxImportSource: 'preact' } as const;
const ROOT_ELEMENT = '<div id="root"></div>';

/**
 * Draws the page's first view into the built document, so the engine paints it while
 * the script still loads; the script then takes the markup over (hydration). The real
 * views render it, loaded through Vite's own module loader for the server side.
 */
function firstViewInDocument(): Plugin {
  return {
    name: 'sonvale-first-view',
    apply: 'build',
    async transformIndexHtml(html) {
      if (!html.includes(ROOT_ELEMENT)) throw new Error(`the document has no ${ROOT_ELEMENT} to draw into`);
      const loader = await createServer({
        configFile: false,
        root: import.meta.dirname,
        esbuild,
        logLevel: 'error',
        appType: 'custom',
        server: { middlewareMode: true, hmr: false, ws: false },
      });
      try {
        const { renderFirstView } = (await loader.ssrLoadModule('/src/views/firstView.tsx')) as typeof import('./src/views/firstView');
        return html.replace(ROOT_ELEMENT, `<div id="root">${renderFirstView()}</div>`);
      } finally {
        await loader.close();
      }
    },
  };
}

export default defineConfig({
  esbuild,
  plugins: [firstViewInDocument()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The document is embedded in the executable; one small bundle keeps requests few.
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 600,
  },
  test: {
    include: ['tests/unit/**/*.test.{ts,tsx}'],
    environment: 'node',
  },
});

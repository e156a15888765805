// A drop's files go to the host with the command that asks for their import, through the
// real host bridge with a stand-in for the host's side of it: WebView2 reads them from the
// message, WebKitGTK ignores them.
import { beforeAll, expect, it } from 'vitest';
import { invoke } from '../../src/host/commands';

const posts: { message: Record<string, unknown>; files: ArrayLike<File> | undefined; arguments: number }[] = [];

beforeAll(() => {
  const bridge = {
    receive: null as ((message: string) => void) | null,
    post(...args: [string, ArrayLike<File>?]) {
      const message = JSON.parse(args[0]);
      posts.push({ message, files: args[1], arguments: args.length });
      queueMicrotask(() => bridge.receive?.(JSON.stringify({ kind: 'reply', id: message.id, ok: true, value: null })));
    },
  };
  Object.defineProperty(globalThis, 'window', { configurable: true, value: { __SONVALE_HOST__: bridge } });
});

it('hands the files over with their command, and posts the text alone without any', async () => {
  const files = [new File(['ID3'], '雨声.mp3'), new File(['RIFF'], 'waves.wav')];
  await invoke('import_dropped_sounds', {}, files);
  await invoke('import_dropped_sounds', {}, []);
  await invoke('sounds_status');
  expect(posts.map((post) => [post.message.cmd, post.arguments])).toEqual([
    ['import_dropped_sounds', 2],
    ['import_dropped_sounds', 1],
    ['sounds_status', 1],
  ]);
  expect(posts[0].files).toBe(files);
});

import { vi } from 'vitest';
import { MixerController, type MixerControllerOptions } from '../../../src/controller';
import { FakeEngine, type LoadRules } from './fakeEngine';
import { FakeHost } from './fakeHost';

export interface Harness {
  controller: MixerController;
  host: FakeHost;
  rules: LoadRules;
  engines: FakeEngine[];
  /** The engine the controller made last. */
  engine(): FakeEngine;
  page: { window: EventTarget; document: EventTarget & { visibilityState: string }; mediaDevices: EventTarget };
  local: Map<string, string>;
}

/**
 * A started controller over a fake engine and a fake host (inside the host unless
 * `desktop` is false), with the state restored. Call with fake timers installed.
 */
export async function startController(
  setup: {
    desktop?: boolean;
    storeFails?: boolean;
    keptAside?: string;
    commands?: Record<string, () => Promise<unknown>>;
    file?: Record<string, unknown>; local?: Record<string, string>; options?: MixerControllerOptions } = {},
): Promise<Harness> {
  const host = new FakeHost();
  host.desktop = setup.desktop ?? true;
  host.storeFails = setup.storeFails ?? false;
  // The sound pack is installed unless a test answers otherwise.
  host.commands.set('sounds_status', () => Promise.resolve({ installed: true, sounds_dir: '/data/sounds' }));
  host.keptAside = setup.keptAside ?? null;
  for (const [name, command] of Object.entries(setup.commands ?? {})) host.commands.set(name, command);
  Object.assign(host.file, setup.file ?? {});
  const rules: LoadRules = { delayMs: new Map(), failing: new Set() };
  const engines: FakeEngine[] = [];
  const local = new Map(Object.entries(setup.local ?? {}));
  const page = {
    window: new EventTarget(),
    document: Object.assign(new EventTarget(), { visibilityState: 'visible' }),
    mediaDevices: new EventTarget(),
  };
  const controller = new MixerController({
    createEngine: () => {
      const engine = new FakeEngine(rules);
      engines.push(engine);
      return engine;
    },
    host,
    localStorage: {
      getItem: (key) => local.get(key) ?? null,
      setItem: (key, value) => void local.set(key, value),
    },
    pageEvents: page,
    ...setup.options,
  });
  controller.start();
  await settle();
  return { controller, host, rules, engines, engine: () => engines[engines.length - 1], page, local };
}

/** Lets every promise that is ready run, without moving the clock. */
export async function settle(): Promise<void> {
  await vi.advanceTimersByTimeAsync(0);
}

export function soundIds(harness: Harness): string[] {
  return harness.controller.getState().tracks.map((track) => track.soundId);
}

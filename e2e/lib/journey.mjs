// What every journey starts from: a private home (optionally with a stored state from
// an earlier session), the desktop's tray host, ears on the sound sink, and the program
// started as a user starts it.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { dataDirOf, makeHome } from './app.mjs';
import { launchProgram } from './program.mjs';
import { SinkRecorder } from './sink-level.mjs';
import { TrayMenu } from './tray-menu.mjs';
import { WindowPage } from './window-page.mjs';

export const STORE_FILE = 'sonvale.v1.json';
export const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

/** Writes a stored state into a home, as an earlier session would have left it. */
export function seedState(home, state) {
  const dataDir = dataDirOf(home);
  mkdirSync(dataDir, { recursive: true });
  writeFileSync(join(dataDir, STORE_FILE), JSON.stringify({ state }, null, 2));
}

export function storeText(dataDir) {
  return readFileSync(join(dataDir, STORE_FILE), 'utf8');
}

/** A stored state with these mix entries and presets. */
export function stateOf({ mix = [], presets = [], globalVolume = 0.6 } = {}) {
  return { version: 1, globalVolume, presets, mix };
}

/**
 * Starts a journey. Options: home (a fresh one by default), state (stored before start),
 * tray (start the desktop's tray host, default true), ears (record the sink, default true;
 * or a number: the recording's sample rate), env (the program's environment beyond its home),
 * binary (the program to start, SONVALE_BINARY by default).
 */
export async function beginJourney({ home = makeHome(), state, tray = true, ears = true, env = {}, binary } = {}) {
  if (state) seedState(home, state);
  const journey = { home, dataDir: dataDirOf(home), env };
  try {
    if (tray) journey.tray = await TrayMenu.start();
    if (ears) journey.ears = await SinkRecorder.start(typeof ears === 'number' ? { rate: ears } : {});
    journey.program = await launchProgram({ home, env, ...(binary ? { binary } : {}) });
    journey.page = new WindowPage(journey.program.session);
    if (tray) await journey.tray.waitForIcon();
  } catch (error) {
    await endJourney(journey);
    throw error;
  }
  return journey;
}

/** Starts the program again in the same home and environment (ending it first if it still runs), keeping the tray host and the ears. */
export async function restartProgram(journey) {
  await journey.program?.stop();
  journey.program = await launchProgram({ home: journey.home, env: journey.env });
  journey.page = new WindowPage(journey.program.session);
  if (journey.tray) await journey.tray.waitForIcon();
}

export async function endJourney(journey) {
  await journey.program?.stop();
  journey.ears?.stop();
  await journey.tray?.stop();
}

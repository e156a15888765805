// What the engine tests load into the page: the engine module, the catalogue, and two
// helpers that render through the real Web Audio implementation of Chromium.
import { AudioEngine } from '../../src/audio';
import { SOUNDS, type SoundDefinition } from '../../src/catalogue';

export * from '../../src/audio';
export { SOUNDS };
export { MixerController } from '../../src/controller';

/** Renders `seconds` of mono output of an engine over an offline context after `setup` ran. */
export async function renderEngine(
  seconds: number,
  sampleRate: number,
  setup: (engine: AudioEngine, context: OfflineAudioContext) => Promise<void>,
  sounds: readonly SoundDefinition[] = SOUNDS,
): Promise<number[]> {
  const context = new OfflineAudioContext(1, Math.round(seconds * sampleRate), sampleRate);
  const engine = new AudioEngine(sounds, { createContext: () => context });
  await setup(engine, context);
  const rendered = await context.startRendering();
  return Array.from(rendered.getChannelData(0));
}

/**
 * The average power of each FFT bin over the signal, measured by the platform's own
 * AnalyserNode at points spread through the signal (Blackman window, no smoothing).
 */
export async function powerSpectrum(samples: number[], sampleRate: number, fftSize = 8192): Promise<number[]> {
  const context = new OfflineAudioContext(1, samples.length, sampleRate);
  const buffer = context.createBuffer(1, samples.length, sampleRate);
  buffer.copyToChannel(Float32Array.from(samples), 0);
  const player = context.createBufferSource();
  player.buffer = buffer;
  const analyser = context.createAnalyser();
  analyser.fftSize = fftSize;
  analyser.smoothingTimeConstant = 0;
  player.connect(analyser);
  analyser.connect(context.destination);
  const sums = new Float64Array(fftSize / 2);
  const frame = new Float32Array(fftSize / 2);
  let frames = 0;
  const quantum = 128;
  for (let end = fftSize; end + quantum < samples.length; end += fftSize / 2) {
    const at = (Math.ceil(end / quantum) * quantum) / sampleRate;
    void context.suspend(at).then(() => {
      analyser.getFloatFrequencyData(frame);
      for (let i = 0; i < frame.length; i++) sums[i] += 10 ** (frame[i] / 10);
      frames++;
      void context.resume();
    });
  }
  player.start();
  await context.startRendering();
  return Array.from(sums, (sum) => sum / frames);
}

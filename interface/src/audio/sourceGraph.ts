import type { FileSource, NoiseSource, OscillatorSource, SoundSource } from '../catalogue';
import { isDecoded, loadAudioBuffer, loadSoundBytes } from './bufferCache';
import { applyTremolo, connectLfo } from './modulation';
import { crossfadedLoop } from './loopSeam';
import { mp3Layout } from './mp3Frames';
import { createNoiseBuffer } from './noise';
import { STREAMED_ABOVE_SECONDS, StreamedLoop } from './streamedLoop';
import { resolveSoundUrl } from './soundUrl';

/** The audio graph of one sound source. */
export interface SourceGraph {
  /** The node whose signal is the sound; the caller connects it onward. */
  output: AudioNode;
  /** Every scheduled source, in creation order; each must be started once. */
  sources: AudioScheduledSourceNode[];
  /** Every other node made for the graph, so it can be disconnected later. */
  nodes: AudioNode[];
  /** Long recordings decoded as they play; each must be started once, and stopped. */
  loops: StreamedLoop[];
}

/**
 * A long recording as a loop decoded while it plays, ready to start; null for a sound
 * decoded whole (short, or not an MP3 whose frames can be decoded a stretch at a time).
 */
async function streamedLoop(context: BaseAudioContext, url: string, source: FileSource): Promise<StreamedLoop | null> {
  // A sound decoded whole already is shared, not fetched again.
  if (isDecoded(context, url)) return null;
  const bytes = new Uint8Array(await loadSoundBytes(url));
  const layout = mp3Layout(bytes);
  if (!layout || layout.length <= STREAMED_ABOVE_SECONDS * layout.sampleRate) return null;
  const loop = new StreamedLoop(context, bytes, layout, { crossfadeSeam: source.crossfadeSeam });
  try {
    await loop.prepare();
  } catch {
    loop.stop();
    return null; // This engine's decoder does not cut it as expected: decode it whole.
  }
  return loop;
}

async function buildFile(context: BaseAudioContext, source: FileSource): Promise<SourceGraph> {
  const url = await resolveSoundUrl(source.path);
  const loop = await streamedLoop(context, url, source);
  let output: AudioNode;
  const sources: AudioScheduledSourceNode[] = [];
  if (loop) {
    output = loop.output;
  } else {
    const decoded = await loadAudioBuffer(context, url);
    const player = context.createBufferSource();
    player.buffer = source.crossfadeSeam ? crossfadedLoop(context, decoded) : decoded;
    player.loop = true;
    output = player;
    sources.push(player);
  }
  const loops = loop ? [loop] : [];
  if (source.gain === undefined || source.gain === 1) return { output, sources, nodes: [], loops };
  const gain = context.createGain();
  gain.gain.value = source.gain;
  output.connect(gain);
  return { output: gain, sources, nodes: [gain], loops };
}

/** Builds the graph for a source description; recorded sounds are fetched and decoded first. */
export async function buildSourceGraph(context: BaseAudioContext, source: SoundSource): Promise<SourceGraph> {
  switch (source.kind) {
    case 'file':
      return buildFile(context, source);
    case 'mix': {
      const bus = context.createGain();
      bus.gain.value = 1;
      const sources: AudioScheduledSourceNode[] = [];
      const nodes: AudioNode[] = [bus];
      const loops: StreamedLoop[] = [];
      for (const part of source.parts) {
        const graph = await buildSourceGraph(context, part.source);
        const partGain = context.createGain();
        partGain.gain.value = part.gain;
        graph.output.connect(partGain);
        partGain.connect(bus);
        sources.push(...graph.sources);
        nodes.push(partGain, ...graph.nodes);
        loops.push(...graph.loops);
      }
      return { output: bus, sources, nodes, loops };
    }
    case 'oscillator':
      return buildOscillator(context, source);
    default:
      // Any kind the engine does not know plays as noise.
      return buildNoise(context, source as NoiseSource);
  }
}

function buildOscillator(context: BaseAudioContext, source: OscillatorSource): SourceGraph {
  const oscillator = context.createOscillator();
  oscillator.type = source.waveform;
  oscillator.frequency.value = source.frequencyHz;
  if (typeof source.detuneCents === 'number') oscillator.detune.value = source.detuneCents;
  if (!source.tremolo) return { output: oscillator, sources: [oscillator], nodes: [], loops: [] };
  const tremolo = applyTremolo(context, oscillator, source.tremolo.rateHz, source.tremolo.depth);
  return { output: tremolo.output, sources: [oscillator, ...tremolo.sources], nodes: tremolo.nodes, loops: [] };
}

function buildNoise(context: BaseAudioContext, source: NoiseSource): SourceGraph {
  // Every noise track gets its own random buffer; none is cached.
  const player = context.createBufferSource();
  player.buffer = createNoiseBuffer(context, source.color);
  player.loop = true;
  const sources: AudioScheduledSourceNode[] = [player];
  const nodes: AudioNode[] = [];
  let output: AudioNode = player;

  for (const stage of source.filters ?? []) {
    const filter = context.createBiquadFilter();
    filter.type = stage.type;
    filter.frequency.value = stage.frequencyHz;
    if (typeof stage.q === 'number') filter.Q.value = stage.q;
    output.connect(filter);
    output = filter;
    nodes.push(filter);
  }

  if (source.lfoFilter) {
    const sweep = source.lfoFilter;
    const filter = context.createBiquadFilter();
    filter.type = sweep.type;
    filter.frequency.value = sweep.baseHz;
    if (typeof sweep.q === 'number') filter.Q.value = sweep.q;
    output.connect(filter);
    output = filter;
    const { lfo, depthGain } = connectLfo(context, sweep.rateHz, sweep.depthHz, filter.frequency);
    sources.push(lfo);
    nodes.push(filter, depthGain);
  }

  if (source.tremolo) {
    const tremolo = applyTremolo(context, output, source.tremolo.rateHz, source.tremolo.depth);
    output = tremolo.output;
    sources.push(...tremolo.sources);
    nodes.push(...tremolo.nodes);
  }

  return { output, sources, nodes, loops: [] };
}

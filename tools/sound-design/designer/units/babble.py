"""Crowd babble: many people talking at once, too far off and too many for a word to be
understood. Each talker is a formant-synthesised voice (espeak-ng, its own formant
voices only) saying nonsense: words made from the syllables of several languages'
phonologies, so no voice ever says anything. Talkers stand in small groups and take
turns as people in conversation do, with short gaps, overlaps, lulls and laughter; each
has their own language, voice variant, pitch, speed and level, and stands at their own
distance and side. Distance takes their highs and their level, and the place's
reverberation, heard alike from every talker, fills in between their syllables.

espeak-ng's output depends on its version: the library's cache knows it for every recipe
that uses this unit.
"""
import subprocess
from dataclasses import dataclass

import numpy as np
from scipy import signal

from ..loop import Loop
from . import filters, space

ESPEAK = "espeak-ng"
ESPEAK_RATE = 22050

# Languages whose voices read Latin letters as spoken, each with a little of its
# phonology: onsets, vowels, codas, how often a syllable closes, syllables per word.
PHONOLOGIES = {
    "es": ("b c d f g l m n p r s t ch ll br tr pl", "a e i o u ue ia", "n s r l", 0.3, (1, 4)),
    "it": ("b c d f g l m n p r s t v z tt ll st", "a e i o u io", "n r l", 0.15, (2, 4)),
    "de": ("b d f g h k l m n r s t w z sch st br kr pf", "a e i o u ei au ie", "n t ch rt st ng", 0.55, (1, 3)),
    "fi": ("k t p s l n m r h v j", "a e i o u y aa ee ii uo", "n s t", 0.25, (2, 4)),
    "pl": ("b d g k l m n p r s t w z cz sz prz dz ch", "a e i o u y", "k t sz n", 0.35, (1, 3)),
    "pt": ("b d f g l m n p r s t v ch lh nh", "a e i o u ao ei", "s r m", 0.3, (1, 4)),
    "nl": ("b d f g h k l m n p r s t v w z sch", "a e i o u oe ij aa", "n t k s r", 0.5, (1, 3)),
    "id": ("b d g k l m n p r s t j c ng", "a e i o u", "n ng k t", 0.35, (2, 3)),
    "tr": ("b c d g k l m n p r s t y z", "a e i o u", "r n l k", 0.45, (2, 4)),
    "sw": ("b d g k l m n p s t w y ch ng mb nd", "a e i o u", "", 0.0, (2, 4)),
}
# The level (RMS) of espeak-ng's speech while it talks, as this unit reads it.
SPEECH_RMS = 0.11
MALE = ["m1", "m2", "m3", "m4", "m5", "m6", "m7"]
FEMALE = ["f1", "f2", "f3", "f4", "f5"]


@dataclass(frozen=True)
class Talker:
    language: str
    variant: str
    pitch: int          # espeak's base pitch, 0–99
    words_per_min: int
    level: float        # their own loudness, against the others'
    distance_m: float
    position: float     # −1 left … +1 right
    group: int


def nonsense(rng: np.random.Generator, language: str, words: int) -> str:
    """A phrase of `words` made-up words in the sound of `language`."""
    onsets, vowels, codas, closed, syllables = PHONOLOGIES[language]
    onsets, vowels, codas = onsets.split(), vowels.split(), codas.split()
    out = []
    for _ in range(words):
        word = ""
        for _ in range(rng.integers(syllables[0], syllables[1] + 1)):
            word += (rng.choice(onsets) if rng.uniform() < 0.85 else "") + rng.choice(vowels)
            if codas and rng.uniform() < closed:
                word += rng.choice(codas)
        out.append(word)
    return " ".join(out)


def _utterance_text(rng: np.random.Generator, language: str) -> str:
    """One turn: a phrase or a few, ending as a statement, a question or an exclamation,
    each with its own pitch and pace, so the contour differs turn by turn."""
    phrases = []
    for _ in range(1 + rng.poisson(0.8)):
        words = nonsense(rng, language, int(rng.integers(2, 8)))
        end = rng.choice([".", ".", "?", "!", ","])
        # espeak-ng moves the pitch by about 40 % of what is asked: some ±10 % here.
        pitch = int(rng.normal(0, 25))
        rate = int(np.clip(rng.normal(95, 8), 80, 115))
        phrases.append(f'<prosody pitch="{pitch:+d}%" rate="{rate}%">{words}{end}</prosody>')
    return " ".join(phrases)


# Turns are said in one call per talker, apart by this much silence, then cut apart.
_BREAK_S = 1.6
_CUT_S = 1.0


def _start_speaking(talker: Talker, texts: list[str]) -> subprocess.Popen:
    """espeak-ng saying the talker's turns, running while the others' are started."""
    ssml = "<speak>" + f'<break time="{int(_BREAK_S * 1000)}ms"/>'.join(texts) + "</speak>"
    return subprocess.Popen([ESPEAK, "-m", "-v", f"{talker.language}+{talker.variant}", "-p", str(talker.pitch),
                             "-s", str(talker.words_per_min), "--stdout", ssml],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)


def _turns(process: subprocess.Popen) -> list[np.ndarray]:
    """What a talker said, cut at the long silences between turns, each turn brought to
    the loop's rate (48 kHz)."""
    wav = process.stdout.read()
    if process.wait():
        raise RuntimeError(f"{ESPEAK} failed ({process.returncode})")
    voice = np.frombuffer(wav[44:], dtype="<i2").astype(float) / 32768
    frame = ESPEAK_RATE // 100
    level = np.sqrt(np.mean(voice[: voice.size // frame * frame].reshape(-1, frame) ** 2, axis=1))
    sounding = level > 1e-3 * max(level.max(), 1e-9)
    cuts, start, quiet = [], None, 0
    for i, on in enumerate(sounding):
        if on:
            start = i if start is None else start
            quiet = 0
        elif start is not None:
            quiet += 1
            if quiet * frame >= _CUT_S * ESPEAK_RATE:
                cuts.append((start, i - quiet + 2))
                start, quiet = None, 0
    if start is not None:
        cuts.append((start, sounding.size))
    # Only the turns are resampled (22 050 → 48 000 Hz), not the silences between.
    return [signal.resample_poly(voice[a * frame:b * frame], 320, 147, window=_RESAMPLING) for a, b in cuts
            if (b - a) * frame > 0.3 * ESPEAK_RATE]


# The low-pass of that resampling, made once: a windowed sinc at the voices' own band edge.
_RESAMPLING = signal.firwin(2 * 4 * 320 + 1, 1 / 320, window=("kaiser", 6.0))


def laugh(rng: np.random.Generator, rate: int, f0_hz: float) -> np.ndarray:
    """A laugh: a few voiced bursts ("ha") at about five a second, each a glottal pulse
    train pitched well above the talker's speaking voice and falling, through the
    formants of an open vowel, with breath between."""
    count = int(rng.integers(3, 8))
    pace = rng.uniform(4.0, 6.0)
    length = int((count / pace + 0.3) * rate)
    t = np.arange(length) / rate
    start_hz = f0_hz * rng.uniform(1.3, 1.8)
    pitch = start_hz * (1 - 0.35 * t / t[-1]) * (1 + 0.03 * np.sin(2 * np.pi * rng.uniform(4, 7) * t))
    phase = np.cumsum(pitch) / rate
    pulses = np.diff(np.floor(phase), prepend=0.0)
    # Each burst voiced for most of its cycle, louder first and fading.
    cycle = (t * pace) % 1.0
    burst = np.where(t * pace < count, np.sin(np.pi * np.clip(cycle / 0.7, 0, 1)) ** 2, 0.0)
    burst *= np.exp(-0.5 * t * pace / count)
    breath = rng.standard_normal(length) * (0.15 + 0.85 * burst) * 0.08
    source = signal.lfilter([1.0], [1.0, -0.9], pulses) * burst + breath
    out = np.zeros(length)
    for hz, decay, gain in [(rng.uniform(750, 900), 0.012, 1.0), (rng.uniform(1200, 1450), 0.01, 0.6),
                            (rng.uniform(2500, 2800), 0.008, 0.3)]:
        out += gain * signal.sosfilt(filters.resonator_sos(hz, decay, rate), source)
    # As loud while it sounds as the talkers' speech is.
    sounding = np.abs(out) > 0.05 * np.abs(out).max()
    return out * SPEECH_RMS / (np.sqrt(np.mean(out[sounding] ** 2)) or 1.0)


def talkers_for(rng: np.random.Generator, count: int, distance_m: tuple[float, float],
                languages: list[str] | None = None) -> list[Talker]:
    """`count` talkers in groups of two to four, each their own voice, each group
    somewhere across the field and at its own distance."""
    languages = languages or list(PHONOLOGIES)
    out, group = [], 0
    while len(out) < count:
        size = min(count - len(out), int(rng.integers(2, 5)))
        centre = rng.uniform(-0.85, 0.85)
        far = np.exp(rng.uniform(np.log(distance_m[0]), np.log(distance_m[1])))
        # A group often shares a language; now and then someone speaks another.
        shared = rng.choice(languages)
        for _ in range(size):
            female = rng.uniform() < 0.5
            out.append(Talker(
                language=str(shared if rng.uniform() < 0.7 else rng.choice(languages)),
                variant=str(rng.choice(FEMALE if female else MALE)),
                pitch=int(np.clip(rng.normal(65 if female else 38, 9), 5, 95)),
                words_per_min=int(rng.uniform(120, 160)),
                level=float(10 ** (rng.normal(0, 3) / 20)),
                distance_m=float(far * rng.uniform(0.85, 1.2)),
                position=float(np.clip(centre + rng.normal(0, 0.08), -1, 1)),
                group=group))
        group += 1
    return out


def _speaking_hz(talker: Talker) -> float:
    """Roughly where a talker's voice sits: espeak's pitch 0–99 spans about 70–250 Hz,
    and its female variants lie higher still."""
    return (70 + 1.8 * talker.pitch) * (1.4 if talker.variant.startswith("f") else 1.0)


def conversation(loop: Loop, rng: np.random.Generator, group: list[Talker], said: dict[int, list[np.ndarray]],
                 laughter: float, lulls: float) -> list[tuple[Talker, np.ndarray, float]]:
    """A group's talk over the loop as (talker, sound, start in seconds): turns one after
    another, mostly after a short gap, sometimes cutting in; a lull now and then; a
    laugh from someone after a turn. `said` holds each talker's turns (by id), each
    used once: nothing repeats."""
    start = rng.uniform(0, loop.seconds)
    at, last, placed = start, None, []
    while True:
        choices = [t for t in group if t is not last and said[id(t)]] or [t for t in group if said[id(t)]]
        if not choices:
            break
        talker = choices[int(rng.integers(len(choices)))]
        turn = said[id(talker)].pop()
        if at + turn.size / loop.rate > start + loop.seconds - 0.3:
            break
        placed.append((talker, turn, at % loop.seconds))
        at += turn.size / loop.rate
        if rng.uniform() < laughter and len(group) > 1:
            who = [t for t in group if t is not talker][int(rng.integers(len(group) - 1))]
            sound = laugh(rng, loop.rate, _speaking_hz(who))
            placed.append((who, sound, (at - rng.uniform(0.0, 0.4)) % loop.seconds))
            at += 0.5 * sound.size / loop.rate
        # The next turn: a quick answer, or cutting in, or a lull in this group's talk.
        if rng.uniform() < lulls:
            at += rng.uniform(1.0, 4.0)
        else:
            at += max(-0.4, rng.normal(0.25, 0.25))
        last = talker
    return placed


def crowd(loop: Loop, rng: np.random.Generator, talkers: int = 12, distance_m: tuple[float, float] = (3.0, 20.0),
          room: np.ndarray | None = None, critical_m: float = 6.0, laughter: float = 0.06,
          lulls: float = 0.12, languages: list[str] | None = None) -> np.ndarray:
    """A crowd's babble on the loop, as a stereo pair of unit RMS.

    `talkers` people (four or more make babble) stand in groups of two to four at
    distances within `distance_m` (metres) and talk among themselves. `room` is the
    place's stereo impulse response (space.room_response; by default an open square's,
    about a second); each voice reaches it with the same strength wherever it stands,
    while its direct sound falls as 1/r, so at `critical_m` the two are equal and beyond
    it the room dominates. `laughter` is the chance that a turn is followed by a laugh,
    `lulls` the chance of a pause of a few seconds in a group's talk. `languages` are
    keys of PHONOLOGIES (all of them by default)."""
    room = space.room_response(loop.rate, rng, 1.1, predelay_s=0.02, early=10, early_span_s=0.12) \
        if room is None else room
    people = talkers_for(rng, talkers, distance_m, languages)
    groups = [[t for t in people if t.group == g] for g in sorted({t.group for t in people})]
    # Each says enough that their group's talk fills the loop with some to spare.
    speaking = [_start_speaking(t, [_utterance_text(rng, t.language)
                                    for _ in range(int(loop.seconds / len(group) / 2.2 + 3))])
                for group in groups for t in group]
    said = {id(t): _turns(process) for t, process in zip([t for group in groups for t in group], speaking)}
    direct = loop.zeros(2)
    send = loop.zeros(2)
    for group in groups:
        for talker, sound, at in conversation(loop, rng, group, said, laughter, lulls):
            # People and things between: the farther a voice, the more its highs are lost.
            cutoff = float(np.clip(9000 / np.sqrt(talker.distance_m), 1200, 6000))
            # Each turn a little louder or softer than the last, as a point is pressed or let go.
            emphasis = 10 ** (rng.normal(0, 2) / 20)
            heard = signal.sosfilt(signal.butter(1, cutoff, fs=loop.rate, output="sos"), sound)
            heard *= talker.level * emphasis
            loop.add(direct, space.pan(heard / talker.distance_m, talker.position), float(at))
            loop.add(send, space.pan(heard / critical_m, talker.position * 0.5), float(at))
    out = direct + space.reverberate(loop, send, room, 1.0, dry_gain=0.0)
    return out / (np.sqrt(np.mean(out * out)) or 1.0)

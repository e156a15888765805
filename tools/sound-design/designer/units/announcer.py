"""Announcements over a public-address system: a chime to catch the ear, then a voice
through the loudspeakers, saying nonsense in the sound of a language (espeak-ng's own
formant voices, as the crowd's talkers are), so that no word is ever understood
however clearly it comes through. A loudspeaker of that kind passes a narrow band,
about 300 Hz to 4 kHz."""
import subprocess

import numpy as np
from scipy import signal

from . import babble, modal


def say(talker: babble.Talker, text: str, rate: int = 48000) -> np.ndarray:
    """`text` in the talker's voice, pitch and pace, at `rate`, without the silence
    espeak-ng leaves round it."""
    wav = subprocess.run([babble.ESPEAK, "-v", f"{talker.language}+{talker.variant}", "-p", str(talker.pitch),
                          "-s", str(talker.words_per_min), "--stdout"], input=text.encode(),
                         capture_output=True, check=True).stdout
    voice = np.frombuffer(wav[44:], dtype="<i2").astype(float) / 32768
    voice = signal.resample_poly(voice, rate, babble.ESPEAK_RATE)
    sounding = np.flatnonzero(np.abs(voice) > 1e-3 * max(np.abs(voice).max(), 1e-9))
    return voice[sounding[0]: sounding[-1] + 1] if sounding.size else voice


def chime(rng: np.random.Generator, rate: int, notes_hz=(784.0, 622.25), apart_s: float = 0.55,
          ring_s: float = 1.4) -> np.ndarray:
    """Notes struck one after another on a soft bar, each ringing out for `ring_s`
    (its overtones sooner): the ding-dong before an announcement. Peak about 1."""
    out = np.zeros(int((apart_s * (len(notes_hz) - 1) + ring_s * 1.2) * rate))
    for k, hz in enumerate(notes_hz):
        note = modal.strike(modal.modes(hz * np.array([1.0, 2.0, 3.0, 4.1]), ring_s * np.array([1, 0.5, 0.3, 0.18]),
                                        [1.0, 0.25, 0.1, 0.04], rate, ring_s * 1.2, rng), rate, 0.0004)
        at = int(k * apart_s * rate)
        out[at: at + note.size] += note[: out.size - at]
    return out / (np.abs(out).max() or 1.0)


def announcement(rng: np.random.Generator, rate: int, talker: babble.Talker, sentences: int = 2,
                 words: tuple[int, int] = (4, 9), chime_level: float = 0.5) -> np.ndarray:
    """A chime, then as it dies away `sentences` of nonsense in the talker's language,
    as the loudspeaker gives them: a mono sound, the voice at unit RMS."""
    text = " ".join(babble.nonsense(rng, talker.language, int(rng.integers(*words))) + "." for _ in range(sentences))
    voice = say(talker, text, rate)
    voice /= np.sqrt(np.mean(voice ** 2)) or 1.0
    bell = chime(rng, rate)
    # The voice comes in as the second note dies away.
    start = int(rng.uniform(1.3, 1.7) * rate)
    out = np.zeros(max(bell.size, start + voice.size))
    out[: bell.size] += chime_level * 3 * bell
    out[start: start + voice.size] += voice
    loudspeaker = signal.butter(2, [300, 4000], btype="bandpass", fs=rate, output="sos")
    return signal.sosfilt(loudspeaker, out)

"""Announcements over a public-address system: one voice reading out, through a
microphone, an amplifier and horn loudspeakers hung far apart. The voice is an
espeak-ng formant voice reading nonsense in a language's syllables (the babble unit's),
in a level, unhurried announcer's manner; the loudspeakers pass only the voice's middle
band, a little hard-driven, so it is heard as a PA and never understood."""
import subprocess

import numpy as np
from scipy import signal

from .babble import ESPEAK, ESPEAK_RATE, nonsense


def voice(rng: np.random.Generator, rate: int, language: str = "es", variant: str = "f2", phrases: int = 3,
          words_per_min: int = 145, pitch: int = 55) -> np.ndarray:
    """An announcer reading `phrases` phrases of nonsense, with the pauses between, at
    the loop's rate."""
    text = ". ".join(nonsense(rng, language, int(rng.integers(5, 10))) for _ in range(phrases)) + "."
    wav = subprocess.run([ESPEAK, "-v", f"{language}+{variant}", "-s", str(words_per_min), "-p", str(pitch),
                          "--stdout", text], capture_output=True, check=True).stdout
    said = np.frombuffer(wav[44:], dtype="<i2").astype(float) / 32768
    return signal.resample_poly(said, 320, 147) if rate == 48000 else signal.resample(
        said, int(said.size * rate / ESPEAK_RATE))


def loudspeaker(sound: np.ndarray, rate: int, drive: float = 2.0) -> np.ndarray:
    """A PA horn's rendering: only the band from about 300 Hz to 4 kHz, and the
    amplifier driven into gentle saturation, its level kept."""
    band = signal.sosfilt(signal.butter(3, [300, 4000], btype="bandpass", fs=rate, output="sos"), sound)
    peak = np.abs(band).max() or 1.0
    return np.tanh(drive * band / peak) / np.tanh(drive) * peak

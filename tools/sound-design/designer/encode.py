"""From a finished loop to the library's MP3, and back.

LAME writes its gapless header (encoder delay and padding), which both web engines
honour, so the file decodes to exactly the loop's samples. The same samples give the
same bytes with the same LAME version (3.100 in Debian 12); another version may choose
other bytes for the same samples, which is why the tests compare samples, not files.
"""
import os
import shutil
import subprocess
import tempfile
import wave

import numpy as np

# VBR quality by default: -V2 keeps everything up to its 18.5 kHz low-pass, where noise
# made at a lower setting loses the top octave's shimmer.
DEFAULT_QUALITY = 2


def to_pcm16(stereo: np.ndarray, rng: np.random.Generator) -> bytes:
    """Interleaved 16-bit samples with triangular dither (seeded, so reproducible)."""
    scaled = stereo * 32767.0 + rng.uniform(-0.5, 0.5, stereo.shape) + rng.uniform(-0.5, 0.5, stereo.shape)
    pcm = np.clip(np.round(scaled), -32768, 32767).astype("<i2")
    return pcm.T.tobytes()


def write_wav(path: str, pcm: bytes, rate: int, channels: int = 2) -> None:
    with wave.open(path, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(pcm)


def read_wav(path: str) -> tuple[np.ndarray, int]:
    with wave.open(path, "rb") as source:
        rate, channels = source.getframerate(), source.getnchannels()
        data = np.frombuffer(source.readframes(source.getnframes()), dtype="<i2")
    return data.reshape(-1, channels).T / 32768.0, rate


def encode(stereo: np.ndarray, rate: int, target: str, quality: int, rng: np.random.Generator) -> None:
    """Writes the loop as a VBR MP3 at LAME's `quality` (-V0 best … -V9), replacing
    `target` only once the file is whole."""
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="sonvale-encode-") as work:
        wav = os.path.join(work, "loop.wav")
        write_wav(wav, to_pcm16(stereo, rng), rate)
        partial = os.path.join(work, "loop.mp3")
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-q", "2", f"-V{quality}", wav, partial], check=True)
        # Moved into place from beside the target, so a reader never sees half a file.
        beside = f"{target}.{os.getpid()}.partial"
        shutil.copyfile(partial, beside)
        os.replace(beside, target)


def decode(path: str) -> tuple[np.ndarray, int]:
    """The MP3's samples as a decoder that honours the gapless header gives them."""
    with tempfile.TemporaryDirectory(prefix="sonvale-decode-") as work:
        wav = os.path.join(work, "decoded.wav")
        subprocess.run(["lame", "--quiet", "--decode", path, wav], check=True)
        return read_wav(wav)

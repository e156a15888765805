"""The song generator: notes follow their contours, trills repeat as many times as
asked, and no two renditions of a song are the same."""
import numpy as np
import pytest

from designer.units import birdsong as bs

RATE = 48000


def peak_hz(x):
    return np.fft.rfftfreq(x.size, 1 / RATE)[np.argmax(np.abs(np.fft.rfft(x * np.hanning(x.size))))]


def note_starts(x):
    env = np.sqrt(np.mean(x[: x.size // 48 * 48].reshape(-1, 48) ** 2, axis=1))
    loud = env > 0.1 * env.max()
    return np.flatnonzero(loud & ~np.roll(loud, 1))


def test_a_whistle_glides_from_its_first_pitch_to_its_last():
    species = bs.Species((bs.Whistle(((0, 2000), (1, 4000)), 0.4),), pitch_spread=0, tempo_spread=0)
    x = bs.song(np.random.default_rng(1), species, RATE)
    quarter = x.size // 4
    assert peak_hz(x[:quarter // 2]) == pytest.approx(2000, rel=0.05)
    assert peak_hz(x[-quarter // 2:]) == pytest.approx(4000, rel=0.05)
    assert abs(x[0]) < 0.01 and abs(x[-1]) < 0.01, "a note starts and ends without a click"


@pytest.mark.parametrize("count, per_second", [(3, 8), (9, 20)])
def test_a_trill_repeats_its_note_at_its_rate(count, per_second):
    note = bs.Whistle(((0, 6000), (1, 4500)), 0.02)
    species = bs.Species((bs.Trill(note, (count, count), per_second),), pitch_spread=0, tempo_spread=0)
    starts = note_starts(bs.song(np.random.default_rng(2), species, RATE))
    assert starts.size == count
    assert np.median(np.diff(starts)) / 1000 == pytest.approx(1 / per_second, rel=0.1)


def test_renditions_differ_and_optional_notes_come_and_go():
    species = bs.Species((bs.Whistle(((0, 3000), (1, 3500)), 0.1), bs.Gap(0.05),
                          bs.Sometimes(bs.Whistle(((0, 5000), (1, 4000)), 0.1), 0.5)))
    rng = np.random.default_rng(3)
    songs = [bs.song(rng, species, RATE) for _ in range(12)]
    counts = {note_starts(x).size for x in songs}
    assert counts == {1, 2}
    assert len({x.size for x in songs}) > 6, "each rendition its own length"

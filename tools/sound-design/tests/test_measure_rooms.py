"""The room-decay measure: it reads a room's decay time off sounds heard in it, over a
steady bed, and reads nothing where no sound stands clear long enough."""
import numpy as np
import pytest

from measure_rooms import room_decay_s

RATE = 16000
SECONDS = 40


def in_room(decay_s, gap_s=2.0, bed_db=-30.0, seed=1):
    """A click every `gap_s` ringing on at `decay_s`, over white noise `bed_db` under
    the clicks' peak."""
    rng = np.random.default_rng(seed)
    n = SECONDS * RATE
    t = np.arange(int(2 * decay_s * RATE)) / RATE
    ring = rng.standard_normal(t.size) * np.exp(-6.91 * t / decay_s)
    x = 10 ** (bed_db / 20) * rng.standard_normal(n)
    for start in range(RATE // 2, n - ring.size, int(gap_s * RATE)):
        x[start:start + ring.size] += ring
    return np.stack([x, x])


@pytest.mark.parametrize("decay_s", [0.3, 0.8, 1.6])
def test_reads_the_decay_over_a_bed(decay_s):
    measure = room_decay_s(1000, 2000, decay_s / 2, rise_db=8, over_bed_db=15, fit_db=(5.0, 15.0))
    assert measure(in_room(decay_s, gap_s=max(2.0, decay_s), bed_db=-25), RATE) == pytest.approx(decay_s, rel=0.15)


def test_nothing_is_read_where_sounds_crowd_or_sink_in_the_bed():
    crowded = in_room(0.8, gap_s=0.3)
    buried = in_room(0.8, bed_db=-10)
    for x in (crowded, buried):
        assert room_decay_s(1000, 2000, 0.4, fit_db=(5.0, 15.0))(x, RATE) == 0.0

"""Rooms made from their acoustics: a made room decays as its design says, holds the
reverberant energy its absorption allows, and sends its first reflections when and from
where the geometry does."""
import numpy as np
import pytest
from scipy import signal

from designer.units import rooms

RATE = 48000
HALL = rooms.Room((36, 18, 16), walls={"stone": 0.8, "glass": 0.2}, floor={"stone": 0.6, "wood": 0.4},
                  ceiling="stone")
STUDY = rooms.Room((6, 4, 2.8), walls={"plaster": 0.6, "books": 0.25, "curtain": 0.15}, floor="carpet",
                   ceiling="plaster")


def octave(x, centre_hz):
    """The octave band around a centre, zero-phase, with room before the response for
    the half of a zero-phase ring that comes before its impulse."""
    x = np.concatenate([np.zeros(RATE // 10), x])
    sos = signal.butter(4, [centre_hz / np.sqrt(2), centre_hz * np.sqrt(2)], "bandpass", fs=RATE, output="sos")
    return signal.sosfiltfilt(sos, x)


def schroeder_rt60(ir, centre_hz):
    """T20 of the backward-integrated energy (−5 to −25 dB), as a decay to −60 dB."""
    energy = np.cumsum(octave(ir, centre_hz)[::-1] ** 2)[::-1]
    db = 10 * np.log10(energy / energy[0])
    return 3 * (np.argmax(db < -25) - np.argmax(db < -5)) / RATE


@pytest.mark.parametrize("room, source, listener", [
    (HALL, (28, 6, 1.6), (8, 11, 1.6)),
    (STUDY, (4.5, 1.2, 1.2), (1.5, 2.5, 1.2)),
])
def test_decay_time_matches_the_design_in_every_band(room, source, listener):
    ir = rooms.impulse_response(room, RATE, np.random.default_rng(3), source, listener)
    design = dict(zip(rooms.BANDS_HZ, room.rt60()))
    for centre in (500, 1000, 2000):
        assert schroeder_rt60(ir[0], centre) == pytest.approx(design[centre], rel=0.12), f"{centre} Hz"


def test_stone_rings_longer_low_than_high_and_a_lined_room_far_less():
    hall, study = HALL.rt60(), STUDY.rt60()
    # The air's absorption takes the highs of a large hall: its 125 Hz outlasts its 4 kHz.
    assert hall[0] > 1.8 * hall[5]
    # And above the last band it keeps rising: the top octave dies within a second.
    assert HALL.rt60_at(np.array([16000.0]))[0] < min(0.5 * hall[6], 1.0)
    assert 3.0 < hall[2] < 12.0 and 0.2 < study[2] < 0.8


def test_at_the_critical_distance_the_room_is_as_loud_as_the_direct_sound():
    rc = STUDY.critical_distance()[3]
    listener = np.array([2.2, 1.3, 1.1])
    source = listener + [rc, 0, 0]
    ir = rooms.impulse_response(STUDY, RATE, np.random.default_rng(4), source, listener)
    # Before the first reflection (the floor's, at least 2 ms later here) only the direct sound.
    split = int(0.0015 * RATE)
    ear = ir[0]
    direct = np.sum(octave(np.where(np.arange(ear.size) < split, ear, 0), 1000) ** 2)
    rest = np.sum(octave(np.where(np.arange(ear.size) >= split, ear, 0), 1000) ** 2)
    assert 10 * np.log10(rest / direct) == pytest.approx(0.0, abs=2.0)


def test_first_reflection_comes_off_the_floor_on_time_and_the_near_side_is_louder():
    room = rooms.Room((30, 30, 10), walls="open", floor="stone", ceiling="open")
    listener, source = np.array([15.0, 15.0, 1.5]), np.array([19.0, 18.0, 1.5])
    ir = rooms.impulse_response(room, RATE, np.random.default_rng(5), source, listener, seconds=0.2)
    # The floor's image lies 2h below: its path is √(d² + (2h)²) against the direct d.
    late = (np.hypot(5.0, 3.0) - 5.0) / rooms.SPEED_OF_SOUND
    after_direct = np.abs(ir[0, int(0.001 * RATE):int(0.05 * RATE)])
    found = (np.argmax(after_direct) + int(0.001 * RATE)) / RATE
    assert found == pytest.approx(late, abs=0.0008)
    # The source stands to the listener's left (greater y), so the left ear hears it first and louder.
    head = slice(0, int(0.001 * RATE))
    assert np.abs(ir[0, head]).max() > 1.5 * np.abs(ir[1, head]).max()
    assert np.argmax(np.abs(ir[0, head])) < np.argmax(np.abs(ir[1, head]))


def test_a_sound_heard_in_a_room_rings_on_over_the_loops_start():
    from designer.loop import Loop
    loop = Loop(2.0)
    room = rooms.Room((12, 8, 4), walls="plaster", floor="tiles", ceiling="plaster")
    dry = loop.zeros()
    dry[-100] = 1.0
    heard = rooms.heard_in(loop, room, np.random.default_rng(6), dry, (9, 3, 1.5), (3, 5, 1.5))
    response = rooms.impulse_response(room, loop.rate, np.random.default_rng(6), (9, 3, 1.5), (3, 5, 1.5))
    # The response continues past the wrap, as it is.
    assert response.shape[-1] > loop.rate
    np.testing.assert_allclose(heard[:, : loop.rate // 2], response[:, 100: 100 + loop.rate // 2], atol=1e-9)


def test_sources_heard_together_keep_their_own_place_and_share_the_rooms_field():
    from designer.loop import Loop
    loop = Loop(3.0)
    room = rooms.Room((20, 12, 8), walls="stone", floor="stone", ceiling="plaster")
    listener = (6, 6, 1.5)
    left, right = loop.zeros(), loop.zeros()
    left[loop.rate // 2] = 1.0
    right[2 * loop.rate] = 1.0
    together = rooms.heard_together(loop, room, np.random.default_rng(7), [(left, (14, 10, 1.5)), (right, (14, 2, 1.5))],
                                    listener)
    alone = rooms.heard_in(loop, room, np.random.default_rng(8), left, (14, 10, 1.5), listener)
    # Each direct sound from its own side.
    at = loop.rate // 2 + np.arange(int(0.001 * loop.rate))
    assert np.abs(together[0, at]).max() > 1.5 * np.abs(together[1, at]).max()
    at = 2 * loop.rate + np.arange(int(0.001 * loop.rate))
    assert np.abs(together[1, at]).max() > 1.5 * np.abs(together[0, at]).max()
    # Two sources feed the shared field with twice the energy one does alone.
    ratio = np.sum(together ** 2) / np.sum(alone ** 2)
    assert 10 * np.log10(ratio) == pytest.approx(3.0, abs=1.0)

"""A crowd's room from the rooms unit: the room's answer without the voice's own
direct sound, of unit energy in each ear, ringing as long as the room does, and the
critical distance the babble unit balances its voices by."""
import numpy as np

from designer.units import crowd_space, rooms

RATE = 16000
ROOM = rooms.Room((12.0, 8.0, 3.0), walls="plaster", floor="wood", ceiling="plaster")


def test_the_answer_has_no_direct_sound_unit_energy_and_the_rooms_decay():
    response, critical = crowd_space.reverberation(ROOM, RATE, np.random.default_rng(0), (3.0, 4.0, 1.6),
                                                   (9.0, 5.0, 1.6))
    assert np.allclose(np.sum(response ** 2, axis=1), 1.0)
    assert not response[:, : int(0.0015 * RATE)].any()
    # What is left rings as the room does: its level falls 60 dB in about the room's
    # reverberation time (some three seconds in this bare room).
    t = np.arange(response.shape[-1]) / RATE
    early, late = [np.sum(response[:, (t >= a) & (t < a + 0.1)] ** 2) for a in (0.1, 0.3)]
    expected_db = 60 * 0.2 / np.median(ROOM.rt60())
    assert 0.6 * expected_db < 10 * np.log10(early / late) < 1.5 * expected_db
    assert np.isclose(critical, ROOM.critical_distance()[3])

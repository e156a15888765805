"""A crowd heard in a room built from its acoustics: the babble unit takes a place's
reverberation as a response of unit energy that every voice feeds alike, with the
distance at which a voice's direct sound and the room's are equal. This gives both for
a room of the rooms unit, so the talk rings as long as the place's other sounds do."""
import numpy as np

from . import rooms


def reverberation(room: rooms.Room, rate: int, rng: np.random.Generator, listener, source) -> tuple[np.ndarray, float]:
    """The room's answer to a voice without the voice itself (its reflections and tail,
    the direct sound taken out), of unit energy in each ear, and the critical distance
    at 1 kHz (m)."""
    response = rooms.impulse_response(room, rate, rng, source, listener)
    # The direct sound arrives at time zero and is over within a millisecond or so.
    response[:, : int(0.0015 * rate)] = 0.0
    response /= np.sqrt(np.sum(response ** 2, axis=1, keepdims=True))
    return response, float(room.critical_distance()[list(rooms.BANDS_HZ).index(1000)])

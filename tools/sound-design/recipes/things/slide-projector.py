"""幻灯机 slide projector: a carousel slide projector running on a table, a slide changed
every ten seconds or so.

The lamp's cooling blower runs all the while: a mains motor turning a little under 50
revolutions a second (its slip wandering with the load), the air rushing through the
vents in a broad soft roar, its seven blades beating a tone at seven times the turning
and its harmonics, and the motor's own hum at twice the mains. Every 8–15 s the
solenoid fires: a hard clack of the plunger, the gripper lifts the slide back up into
the tray with a short scrape, the tray turns one place with a ratchet's click and a
rumble of its plastic, the next slide drops into the gate and the gate's spring snaps
it flat. A room with the projector on a table near the listener.
"""
import numpy as np

from designer.loop import Loop
from designer.units import contact, events, filters, modulation, noise, space

SECONDS = 64
SEED = 12
QUALITY = 2

MAINS_HZ = 50.0
SLIP = 0.034                  # the motor turns this much under the mains' pace
BLADES = 7
CHANGE_GAPS_S = (8, 15)
AIR = 1.0                     # the blower's airflow roar
BLADE_TONE = 0.12             # the blades' tone, against the roar's RMS
HUM = 0.05                    # the motor's hum
CHANGE = 28.0                 # a slide change's loudest clack, against the roar's RMS
ROOM_WET = 0.3


def blower(loop, rng):
    """The blower: airflow noise through the vents, breathing a little with the blades'
    turning, the blade-pass tone and harmonics gliding with the motor's slip, and the
    motor's hum at twice the mains with its harmonics."""
    t = loop.times()
    wobble = modulation.stretch(modulation.wander(loop, rng, 0.05, 1.0, loop.length // 100), loop.length)
    # The slip wanders as the load and the mains voltage do; the turning's phase sums its
    # pace, and the pace's mean is nudged to whole turns round the loop.
    turning_hz = MAINS_HZ * (1 - SLIP) * (1 + 0.002 * wobble)
    turning_hz += (round(turning_hz.mean() * loop.seconds) / loop.seconds - turning_hz.mean())
    phase = 2 * np.pi * np.cumsum(turning_hz) / loop.rate
    tone = sum(a * np.sin(BLADES * k * phase + rng.uniform(0, 2 * np.pi))
               for k, a in enumerate([1.0, 0.45, 0.25, 0.12], start=1))
    tone += 0.2 * np.sin(phase + rng.uniform(0, 2 * np.pi))         # a blade a little out of balance
    air = noise.coloured(loop, rng, -3.5, low_hz=80, high_hz=12000)
    air = filters.spectral_shape(air, loop, lambda f: 1 + 1.5 * np.exp(-((f - 900) / 700) ** 2))
    air *= 1 + 0.15 * np.sin(BLADES * phase)                          # each blade's passing puff
    hum = sum(a * np.sin(2 * np.pi * MAINS_HZ * 2 * k * t) for k, a in enumerate([1.0, 0.5, 0.3], start=1))
    air /= np.std(air)
    return AIR * air + BLADE_TONE * tone / np.std(tone) + HUM * hum


def scrape(rng, rate, seconds, low_hz, high_hz):
    """Plastic sliding on metal: band noise swelling and fading."""
    segment = noise.band(Loop(seconds, rate), rng, low_hz, high_hz)
    return segment * np.sin(np.linspace(0, np.pi, segment.size)) ** 1.5


def change(rng, rate, parts):
    """One slide change, as a mono sound: solenoid, gripper, tray, gate."""
    out = np.zeros(int(1.6 * rate))

    def put(sound, at):
        i = int(at * rate)
        n = min(sound.size, out.size - i)
        out[i:i + n] += sound[:n]

    put(1.0 * contact.knock(rng, rate, parts["solenoid"], 0.0015, 0.2, spread=0.6, phases=np.pi), 0.0)
    put(0.3 * contact.knock(rng, rate, parts["arm"], 0.001, 0.1, spread=0.6, phases=np.pi), 0.06)
    put(0.05 * scrape(rng, rate, rng.uniform(0.18, 0.26), 800, 6000), 0.1)
    # The tray turns one place: a ratchet's pawl clicks, the plastic tray rumbles round.
    turn = rng.uniform(0.38, 0.45)
    put(0.45 * contact.knock(rng, rate, parts["ratchet"], 0.0006, 0.05, spread=0.6, phases=np.pi), turn)
    put(0.06 * scrape(rng, rate, rng.uniform(0.25, 0.35), 150, 1500), turn + 0.02)
    put(0.35 * contact.knock(rng, rate, parts["ratchet"], 0.0006, 0.05, spread=0.6, phases=np.pi), turn + 0.3)
    # The next slide drops into the gate; the gate's spring snaps it flat.
    drop = turn + rng.uniform(0.4, 0.5)
    put(0.04 * scrape(rng, rate, 0.08, 1500, 7000), drop - 0.08)
    put(0.5 * contact.knock(rng, rate, parts["gate"], 0.0008, 0.12, spread=0.6, phases=np.pi), drop)
    put(0.6 * contact.knock(rng, rate, parts["solenoid"], 0.0015, 0.15, spread=0.6, phases=np.pi), drop + 0.12)
    return out


def render(loop, rng):
    rate = loop.rate
    parts = {
        "solenoid": contact.body(rng, 250, 4000, 12, 0.08),   # plunger, frame and case
        "arm": contact.body(rng, 900, 6000, 8, 0.04),
        "ratchet": contact.body(rng, 1500, 8000, 8, 0.025),
        "gate": contact.body(rng, 700, 7000, 10, 0.05),
    }
    hum = blower(loop, rng)
    # The vents face the room: the roar comes from a little right, wide.
    out = space.widen(loop, rng, space.pan(hum, 0.15), 0.6)
    clunks = loop.zeros()
    for at in events.spaced(loop, rng, *CHANGE_GAPS_S):
        clunks_one = change(rng, rate, parts)
        loop.add(clunks, clunks_one, float(at))
    out += space.pan(CHANGE * clunks * np.std(hum) / np.abs(clunks).max(), 0.1)
    room = space.room_response(rate, rng, 0.5, bright_rt60_s=0.25, predelay_s=0.004, early=7, early_span_s=0.03)
    return space.reverberate(loop, out, room, wet=ROOM_WET)

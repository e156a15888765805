"""颂钵 singing bowl: a bronze bowl on its cushion, heard close in a quiet room, struck
every half minute or so with a padded mallet and now and then rubbed into song.

The bowl rings in its rim's bending modes, near 1 : 2.8 : 5.4 : 8.8 : 12.9 of its
fundamental (a ring's (m, 0) modes, m = 2 to 6), the lowest for most of a minute and
each higher one sooner gone. No hand-hammered rim is quite even, so each mode is a
pair of nearly equal modes at right angles round the rim, a fraction of a hertz to a
few hertz apart: where the mallet lands decides how much of each it sets going, and
where the listener sits how much of each is heard, so every strike beats in its own
phase and balance, and the two ears hear the beating differently. A harder blow
squeezes the pad for less long and brings out the upper partials; a soft thump comes
first. Now and then the player presses a leather-wrapped mallet against the rim and
circles it: the leather sticks and slips once every cycle of the lowest mode, feeding
it, while the pressed mallet damps the rest; the tone swells over several seconds as
the circling steadies, and since the contact drives the mode where it is, the pair's
pattern turns with the mallet and the wavering follows its circling. The mallet lifts
and the bowl rings out. A small room with soft furnishings, and nothing else stirring.
"""
import numpy as np

from designer.units import contact, events, held_modes, modulation, noise, space

SECONDS = 192
SEED = 21
QUALITY = 5

MODE_RATE = 9600              # the bowl's modes lie below 3.5 kHz
BOWL_HZ = 231.0               # a hand-hammered bowl some 18 cm across
ORDERS = np.array([2, 3, 4, 5, 6])
# Measured bowls sit a little off the thin ring's m(m² − 1)/√(m² + 1) ratios (the rim is
# thick and the wall flares): close to 1 : 2.8 : 5.4 : 8.8 : 12.9.
RATIOS = np.array([1.0, 2.79, 5.38, 8.81, 12.9])
DECAYS_S = np.array([48.0, 20.0, 9.0, 4.5, 2.2])       # free fall by 60 dB
SPLITS_HZ = np.array([0.7, 1.6, 2.7, 3.8, 5.0])        # each pair's two modes apart
WEIGHTS = np.array([1.0, 0.75, 0.5, 0.32, 0.18])       # how readily a rim blow sets each going
STRIKE_GAPS_S = (22.0, 37.0)
CONTACT_S = (0.0022, 0.0009)  # the pad's contact for a light and for a firm blow
THUMP = 0.6                   # the pad's thump, against the blow's first ring
RUBS = 2                      # rubbed passages a loop
RUB_S = (14.0, 18.0)          # how long the mallet circles
SWELL_S = (8.0, 11.0)         # how long the circling takes to steady
SWELL_DB = 30.0
CIRCLING_HZ = (0.55, 0.85)    # turns of the mallet round the rim a second
# While the mallet presses, the pair it drives rings less long and the upper modes far
# less (the leather lies against the rim).
PRESSED_DECAYS_S = np.array([9.0, 1.2, 0.6, 0.4, 0.3])
RUB = 5e-4                   # the rubbing's drive, against a firm blow's
GRIT = 0.25                   # the slips' own roughness, against their steady part
# Where the two ears sit round the bowl, as seen from it, from the lowest pair's first
# axis: the player has turned the bowl to where its beating sounds fullest, between the
# pair's nodes (π/8 for m = 2), and the two ears see the pattern a little apart.
EARS_RAD = (np.pi / 8 - 0.12, np.pi / 8 + 0.12)
ROOM_WET = 0.22
HUSH = 0.005                 # the room's own faint air, against the bowl


def blows(loop, rng):
    """When the bowl is struck, where on the rim, how hard."""
    times = events.spaced(loop, rng, *STRIKE_GAPS_S)
    places = rng.uniform(0, 2 * np.pi, times.size)
    force = rng.uniform(0.0, 1.0, times.size)
    return times, places, force


def rubs(loop, rng, strikes):
    """When the mallet circles: in the longest gaps between strikes, starting once the
    blow before has faded a while."""
    gaps = np.diff(np.append(strikes, strikes[0] + loop.seconds))
    chosen = np.argsort(gaps)[::-1][:RUBS]
    passages = []
    for k in chosen:
        length = min(rng.uniform(*RUB_S), gaps[k] - 12.0)
        start = strikes[k] + rng.uniform(9.0, max(9.5, gaps[k] - length - 5.0))
        passages.append((start % loop.seconds, length, rng.uniform(*SWELL_S), rng.uniform(*CIRCLING_HZ)))
    return passages


def render(loop, rng):
    slow = type(loop)(loop.seconds, MODE_RATE)
    n = slow.length
    t = slow.times()
    times, places, strength = blows(loop, rng)
    # The bowl's own unevenness: where round the rim each pair's modes lie.
    facing = rng.uniform(0, 2 * np.pi, ORDERS.size)
    hz = BOWL_HZ * RATIOS * 2 ** (rng.normal(0, 4, RATIOS.size) / 1200)
    hz[0] = BOWL_HZ

    # Strikes: the pad's push has little left above one over its contact time, which is
    # shorter for a firmer blow.
    contact_s = np.interp(strength, [0, 1], CONTACT_S)
    blow = 0.45 + 0.55 * strength

    # Rubbing: where the mallet is on the rim, how hard it presses and drives.
    angle = np.zeros(n)
    since = np.zeros(n)
    pressed = np.zeros(n)
    drive = np.zeros(n)
    for start, length, swell, circling in rubs(loop, rng, times):
        local = (t - start) % slow.seconds
        on = local < length
        # Reckoned from the passage's start, so a passage over the seam is whole.
        wobble = 0.15 * modulation.stretch(modulation.wander(slow, rng, 0.1, 0.6, n // 50), n)
        angle = np.where(on, 2 * np.pi * circling * local + wobble + rng.uniform(0, 2 * np.pi), angle)
        since = np.where(on, local, since)
        rise = np.clip(local / swell, 0, 1)
        lift = np.clip((length - local) / 0.6, 0, 1)
        press = np.where(on, np.minimum(np.clip(local / 0.4, 0, 1), lift), 0.0)
        pressed = np.maximum(pressed, press)
        # The player speeds up and presses on until the circling steadies: the slips lock
        # on more and more, their drive growing by SWELL_DB over the swell, then holding
        # with the hand's small unsteadiness.
        steady = 1 + 0.1 * modulation.stretch(modulation.wander(slow, rng, 0.2, 1.0, n // 50), n)
        grows = 10 ** (-SWELL_DB * (1 - rise) / 20) * np.clip(local / 0.5, 0, 1)
        drive = np.maximum(drive, np.where(on, grows * lift * steady, 0.0))

    # The slips come once a cycle of the driven mode, locked to it: the force's part
    # near the mode is a tone at the bowl's pitch; each slip's own grit is a burst of
    # noise, so the stick-slip also rustles against the other modes.
    pitch = BOWL_HZ               # midway between the driven pair's two modes
    jitter = 0.3 * modulation.stretch(modulation.wander(slow, rng, 0.3, 2.0, n // 50), n)
    locked = np.sin(2 * np.pi * pitch * since + jitter)
    slip_phase = (pitch * since) % 1.0
    grit = rng.standard_normal(n) * np.exp(-slip_phase / 0.15)
    friction = RUB * drive * (locked + GRIT * grit)
    rustle = 0.3 * GRIT * RUB * drive * grit

    ears = facing[0] + np.array(EARS_RAD)
    heard = np.zeros((2, n))
    for k, (m, f, split) in enumerate(zip(ORDERS, hz, SPLITS_HZ)):
        decay = 1 / (1 / DECAYS_S[k] + pressed * (1 / PRESSED_DECAYS_S[k] - 1 / DECAYS_S[k]))
        for half, shape in ((-1, np.cos), (1, np.sin)):
            force = np.zeros(n)
            soft = 1 / (1 + (f * contact_s) ** 2)
            np.add.at(force, np.round(times * MODE_RATE).astype(int) % n,
                      WEIGHTS[k] * soft * blow * shape(m * (places - facing[k])))
            # The mallet feeds the mode where it touches the rim; the higher modes only
            # through its grit.
            rub = friction if k == 0 else rustle
            force += shape(m * (angle - facing[k])) * rub * (pressed > 0)
            motion = held_modes.ring(force, f + half * split / 2, decay, MODE_RATE)
            for side, ear in enumerate(ears):
                heard[side] += shape(m * (ear - facing[k])) * motion

    # The pad meeting the rim: a soft low thump for every blow.
    pad = contact.body(rng, 90, 420, 5, 0.04)
    thumps = slow.zeros()
    for at, width, b in zip(times, contact_s, blow):
        slow.add(thumps, b * contact.knock(rng, MODE_RATE, pad, 2 * width, 0.12, spread=0.4, phases=np.pi),
                 float(at))
    heard += THUMP * np.abs(heard).max() * thumps / (np.abs(thumps).max() or 1)

    # The room, and everything in it, lies below the modes' rate's half.
    room = space.room_response(MODE_RATE, rng, 0.45, bright_rt60_s=0.25, predelay_s=0.002, early=8,
                               early_span_s=0.025)
    heard = space.reverberate(slow, heard, room, wet=ROOM_WET)

    # Up to the loop's rate, circularly: the spectrum padded above 4.8 kHz with nothing of
    # the bowl's but the room's own faint air, falling towards the highs.
    spectrum = np.fft.rfft(heard, axis=-1) * (loop.length / n)
    freqs = np.fft.rfftfreq(loop.length, 1 / loop.rate)
    wide = np.zeros((2, freqs.size), dtype=complex)
    wide[:, : spectrum.shape[-1]] = spectrum
    shade = (np.maximum(freqs, 1.0) / 1000) ** -1.0 * noise.smooth_band(freqs, 30, 18000)
    air = (rng.standard_normal(wide.shape) + 1j * rng.standard_normal(wide.shape)) * shade
    air[:, 0] = 0
    air *= HUSH * np.sqrt(np.sum(np.abs(wide) ** 2) / np.sum(np.abs(air) ** 2))
    return np.fft.irfft(wide + air, loop.length, axis=-1)

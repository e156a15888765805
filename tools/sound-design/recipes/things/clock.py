"""时钟 clock: a mantel clock ticking once a second on a shelf in a quiet room.

Each beat is the anchor escapement at work: the pallet lets a tooth of the escape wheel
go with a faint click, the tooth slides across the pallet's face as it gives the
pendulum its impulse (a short scrape), then the wheel drops free until the next tooth
lands on the other pallet: the tick itself, a hard knock of steel on brass that bounces
once or twice, and the train behind the stopped wheel runs on through its backlash, its
wheels knocking into their pinions a few milliseconds later. The knocks ring the
movement's plates and wheels (bright, short) and the wooden case around them (lower,
a little longer), then the recoil rubs the tooth on the pallet. The two pallets are not
alike, so tick and tock differ in drop, hardness and colour; every tooth of the wheel
is a little different too, and the wheel turns once a minute, once round the loop. The
seconds pendulum beats exactly once a second. The room is quiet: its faint air and a
short, close reflection.
"""
import numpy as np
from scipy import signal

from designer.units import noise, space

SECONDS = 60                  # one turn of the escape wheel: every tooth meets each pallet once
SEED = 3
QUALITY = 2
TEETH = 30                    # the escape wheel's

# The movement's brass plates, wheels and arbors: many small, stiff parts, bright and
# quickly damped (the higher, the sooner).
MOVEMENT_MODES = 40
MOVEMENT_BAND_HZ = (1800, 13000)
# The wooden case: a box whose panels and air cavity ring lower and a little longer.
CASE_MODES = 24
CASE_BAND_HZ = (220, 2400)
CASE = 0.3                    # how much the case radiates beside the movement

# Entry and exit pallets: how far the wheel drops before the tooth lands (s), how hard,
# how long the landing's patter lasts, and how its coupling leans across the modes (the
# exit pallet meets the tooth more obliquely, nearer the anchor's arbor: a softer, darker
# knock; dB per octave).
PALLETS = [dict(drop_s=0.0128, strength=1.0, contact_s=0.0006, tilt=2.0),
           dict(drop_s=0.0121, strength=0.9, contact_s=0.0009, tilt=-3.0)]
TOOTH_ERROR_S = 0.0004        # how far a tooth's drop is off the mean
CONTACTS = 8                  # asperities meeting in one landing
BOUNCES = 4
RESTITUTION = (0.4, 0.7)
# The train's wheels knocking in their backlash after the drop: how late (s) and how
# hard, against the drop.
TRAIN_DELAYS_S = [(0.0005, 0.003), (0.002, 0.007), (0.005, 0.012)]
TRAIN_STRENGTHS = [(0.6, 1.0), (0.4, 0.9), (0.3, 0.7)]
END_SHAKE = 0.8               # how much a knock's coupling to each mode changes from beat to beat
CHATTER = 0.012               # the recoil's rattle, against the knock
UNLOCK = 0.05                 # the unlocking click, against the beat
SCRAPE = 0.012                # the impulse's slide, against the beat

ROOM_WET = 0.65               # a small furnished room, a metre or two from the shelf
PLACE = -0.2                  # a little left of the listener, a metre or so away
ROOM_AIR = 0.08               # the quiet room's own faint air, against the ticking's RMS


def knock(rng, rate, seconds):
    """A hard contact's force: a pulse a fraction of a millisecond long whose fine grain
    (the surfaces' roughness) differs every time."""
    width = max(4, int(seconds * rate))
    pulse = np.hanning(width + 2)[1:-1] * (1 + 0.35 * rng.standard_normal(width))
    return pulse / pulse.sum()


def patter(rng, rate, seconds, contacts):
    """A landing as it happens between two rough metal faces: not one knock but a patter
    of asperities meeting over a fraction of a millisecond, each its own tiny knock, the
    first the hardest; the pattern is new at every landing."""
    width = int(seconds * rate) + int(0.0003 * rate) + 1
    force = np.zeros(width)
    times = np.concatenate([[0.0], np.sort(rng.uniform(0, seconds, contacts - 1))])
    heights = np.concatenate([[1.0], rng.uniform(0.15, 0.8, contacts - 1)])
    for at, height in zip(times, heights):
        hit = knock(rng, rate, rng.uniform(0.00005, 0.00015))
        start = int(at * rate)
        force[start:start + hit.size] += height * hit
    return force / heights.sum()


def scrape(rng, rate, seconds):
    """The tooth sliding over the pallet's face: friction noise swelling as it goes."""
    n = int(seconds * rate)
    grit = signal.sosfilt(signal.butter(2, [2500, 9000], btype="bandpass", fs=rate, output="sos"),
                          rng.standard_normal(n))
    return grit * np.linspace(0.3, 1.0, n) ** 2 * np.hanning(2 * n)[n:] ** 0.3


def chatter(rng, rate, seconds):
    """The recoil: the pendulum swings on after the drop and pushes the wheel back a
    little, the tooth rubbing the pallet's locking face in stick and slip, a short
    rattle of tiny contacts dying away."""
    n = int(seconds * rate)
    slips = (rng.uniform(0, 1, n) < 3000 / rate) * rng.uniform(0.2, 1.0, n)
    return slips * rng.choice([-1.0, 1.0], n) * np.exp(-np.arange(n) / (0.3 * n))


def mode_rings(rng, rate):
    """The clock's modes, each as its own unit ring (one row each): the movement's
    (bright, short, the higher the shorter) and the case's (lower, longer), scaled by how
    much each radiates."""
    hz = np.sort(np.exp(rng.uniform(*np.log(MOVEMENT_BAND_HZ), MOVEMENT_MODES)))
    decays = 0.06 * (2000 / hz) ** 0.8 * rng.uniform(0.7, 1.3, hz.size)
    case_hz = np.sort(np.exp(rng.uniform(*np.log(CASE_BAND_HZ), CASE_MODES)))
    case_decays = 0.12 * (300 / case_hz) ** 0.5 * rng.uniform(0.7, 1.3, case_hz.size)
    radiated = np.concatenate([(2000 / hz) ** 0.3, CASE * np.ones(CASE_MODES)])
    t = np.arange(int(0.3 * rate)) / rate
    freqs, times = np.concatenate([hz, case_hz]), np.concatenate([decays, case_decays])[:, None]
    return freqs, radiated[:, None] * np.exp(-6.91 * t / times) * np.sin(2 * np.pi * freqs[:, None] * t)


def coupling(rng, freqs, tilt_db_per_octave=0.0):
    """How well a knock at one place in the movement couples to each mode."""
    return rng.uniform(0.2, 1.0, freqs.size) * 10 ** (tilt_db_per_octave * np.log2(freqs / 2000) / 20)


def ring(rng, modes, place):
    """What a unit knock at `place` rings this time: the wheel's end-shake lands it a
    little off its usual spot, which changes how strongly each mode is struck."""
    return (place * rng.lognormal(0, END_SHAKE, place.size)) @ modes


def tooth(rng):
    """An escape-wheel tooth as made: its spacing a little off (the drop is longer or
    shorter), its tip a little worn (a longer contact), its face a little harder or
    softer."""
    return dict(drop_error_s=rng.normal(0, TOOTH_ERROR_S), wear=rng.uniform(0.9, 1.25),
                strength=rng.lognormal(0, 0.04))


def landing(rng, rate, modes, pallet, made):
    """The drop: the tooth lands on the pallet and bounces a few times, each rebound
    weaker and sooner (restitution about a half), the gaps never quite the same; then
    the recoil's rattle."""
    force = np.zeros(int(0.03 * rate))
    at, height, gap = 0, 1.0, rng.uniform(0.0012, 0.003)
    for _ in range(BOUNCES):
        hit = patter(rng, rate, pallet["contact_s"] * made["wear"] * rng.uniform(0.9, 1.1), CONTACTS)
        force[at:at + hit.size] += height * hit
        at += int(gap * rate)
        height *= rng.uniform(*RESTITUTION)
        gap *= rng.uniform(0.4, 0.8)
    rub = chatter(rng, rate, rng.uniform(0.008, 0.016))
    at += int(0.0005 * rate)
    force[at:at + rub.size] += CHATTER * rub
    return signal.fftconvolve(force, ring(rng, modes, pallet["place"]))


def backlash(rng, rate, modes, train, sound):
    """The wheel stopped short, the train behind it runs on through its backlash: the
    wheels driving it knock into their pinions a few milliseconds after the drop, each
    from its own place in the movement, how late and how hard depending on how the
    train was moving. Added into `sound`, which starts at the drop."""
    for (low_s, high_s), (weak, strong), place in zip(TRAIN_DELAYS_S, TRAIN_STRENGTHS, train):
        delay = int(rng.uniform(low_s, high_s) * rate)
        knocked = signal.fftconvolve(rng.uniform(weak, strong) * patter(rng, rate, 0.0004, CONTACTS),
                                     ring(rng, modes, place))
        end = min(sound.size, delay + knocked.size)
        sound[delay:end] += knocked[: end - delay]


def beat(rng, rate, modes, pallet, made, train):
    """One beat from the unlocking: click, scrape, then the drop and the train's knocks,
    as this tooth meets this pallet. The mainspring drives every beat alike, so each
    carries the same energy for its pallet, however its knocks fell."""
    knocks = landing(rng, rate, modes, pallet, made)
    backlash(rng, rate, modes, train, knocks)
    knocks *= pallet["strength"] * made["strength"] / np.sqrt(np.sum(knocks ** 2))
    drop = int((pallet["drop_s"] + made["drop_error_s"] + rng.normal(0, 0.00004)) * rate)
    out = np.zeros(drop + knocks.size)
    out[drop:] += knocks
    unlock = signal.fftconvolve(knock(rng, rate, 0.00012), ring(rng, modes, pallet["place"]))
    out[: unlock.size] += UNLOCK * unlock / np.sqrt(np.sum(unlock ** 2))
    slide = scrape(rng, rate, pallet["drop_s"] * 0.8)
    start = int(0.0015 * rate)
    out[start:start + slide.size] += SCRAPE * slide / np.sqrt(np.sum(slide ** 2))
    return out


def render(loop, rng):
    dry = loop.zeros()
    freqs, modes = mode_rings(rng, loop.rate)
    pallets = [dict(pallet, place=coupling(rng, freqs, pallet["tilt"])) for pallet in PALLETS]
    train = [coupling(rng, freqs) for _ in TRAIN_DELAYS_S]
    teeth = [tooth(rng) for _ in range(TEETH)]
    for second in range(int(loop.seconds)):
        # Each pallet in turn meets the next tooth; the beats fall between the loop's
        # whole seconds, so its seam lies in the quiet between two of them.
        which = second % 2
        loop.add(dry, beat(rng, loop.rate, modes, pallets[which], teeth[(second // 2) % TEETH], train),
                 float(second) + 0.5)
    clock = space.pan(dry, PLACE)
    room = space.room_response(loop.rate, rng, 0.45, bright_rt60_s=0.2, predelay_s=0.003, early=7,
                               early_span_s=0.025)
    out = space.reverberate(loop, clock, room, wet=ROOM_WET)
    air = noise.coloured(loop, rng, -4.5, channels=2, low_hz=30, high_hz=14000)
    return out + ROOM_AIR * np.sqrt(np.mean(dry ** 2)) * air

"""旋转木马 carousel: a merry-go-round at the fair, its band organ playing a waltz.

The organ in the carousel's middle plays a tune of Sonvale's own in three-four time,
160 beats a minute: thirty-two bars (a phrase, its answer, a turn to the minor and
home again), played twice round the loop, the second time its melody an octave up on
the flutes over the reeds, the bass walking and the chords an inversion up. Its pipes are open and stopped ranks, the melody bright,
the bass on the first beat of each bar and the chord on the second and third ("oom-
pah-pah"), with the bass drum on the one and a snare's light taps and a cymbal at each
phrase. Under it the ride's machinery turns once every ten seconds or so: the drive's
low hum, the pinion's gear teeth, the cranks lifting the horses with a creak and a
clack at every stroke. Children ride and wait around it, laughing and calling out,
passing by on the horses. The loop is a whole number of bars and of turns.
"""
import numpy as np
from scipy import signal

from designer.loop import Loop
from designer.units import babble, chant, creaks, events, modal, noise, pipes, space

BPM = 160
BAR_S = 3 * 60 / BPM                # 1.125 s
BARS = 64
SECONDS = BARS * BAR_S              # 72 s
SEED = 6
QUALITY = 5
ORGAN_RATE = 16000
TURNS = 7                           # the ride's turns a loop: a turn every 10.3 s
CRANKS = 3                          # each horse rises and falls three times a turn

# The tune, bar by bar: (beat, beats held, MIDI note) of the melody, and the bar's chord.
C, G, G7, F, AM, E7, DM, D7 = ((48, 60, 64, 67), (43, 59, 62, 67), (43, 59, 65, 67), (41, 57, 60, 65),
                              (45, 57, 60, 64), (40, 56, 59, 64), (50, 57, 62, 65), (50, 54, 57, 60))
TUNE = [
    # A: a rising figure and its fall.
    ([(0, 2, 76), (2, 1, 79)], C), ([(0, 2, 77), (2, 1, 76)], C), ([(0, 3, 74)], G), ([(0, 1, 71), (1, 1, 72), (2, 1, 74)], G7),
    ([(0, 2, 77), (2, 1, 76)], G7), ([(0, 2, 74), (2, 1, 72)], G), ([(0, 2, 76), (2, 1, 72)], C), ([(0, 3, 72)], C),
    # B: the answer, up to the high C and down through a D seventh.
    ([(0, 2, 77), (2, 1, 81)], F), ([(0, 1, 79), (1, 1, 77), (2, 1, 76)], F), ([(0, 2, 76), (2, 1, 79)], C), ([(0, 3, 84)], C),
    ([(0, 1, 81), (1, 1, 79), (2, 1, 78)], D7), ([(0, 2, 79), (2, 1, 74)], G), ([(0, 1, 76), (1, 1, 74), (2, 1, 71)], G7),
    ([(0, 3, 72)], C),
    # C: the minor turn.
    ([(0, 2, 76), (2, 1, 81)], AM), ([(0, 2, 80), (2, 1, 81)], E7), ([(0, 3, 83)], E7), ([(0, 1, 80), (1, 1, 81), (2, 1, 83)], E7),
    ([(0, 2, 84), (2, 1, 81)], AM), ([(0, 2, 77), (2, 1, 74)], DM), ([(0, 1, 76), (1, 1, 80), (2, 1, 83)], E7), ([(0, 3, 81)], AM),
    # D: home, the opening figure turned.
    ([(0, 1, 76), (1, 1, 77), (2, 1, 79)], C), ([(0, 2, 84), (2, 1, 79)], C), ([(0, 2, 77), (2, 1, 74)], DM),
    ([(0, 1, 71), (1, 1, 74), (2, 1, 77)], G7), ([(0, 2, 76), (2, 1, 72)], C), ([(0, 2, 81), (2, 1, 77)], F),
    ([(0, 1, 76), (1, 1, 74), (2, 1, 71)], G7), ([(0, 3, 72)], C),
]
LISTENER_M = 4.0                    # standing this far from the platform's edge
ORGAN, DRUMS, MACHINE, CHILDREN = 0.072, 0.33, 0.082, 1.1


def hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def organ(loop, rng):
    """The band organ's two passes of the tune at the organ's rate: melody, bass and
    chords from their ranks, each note its own pipe, so no two bars sound alike."""
    organ_loop = Loop(loop.seconds, ORGAN_RATE)
    out = organ_loop.zeros()
    beat = BAR_S / 3
    for bar in range(BARS):
        melody, chord = TUNE[bar % len(TUNE)]
        second = bar >= len(TUNE)
        at = bar * BAR_S
        for start, held, note in melody:
            length = held * beat * 0.92
            if second:
                # The second time: flutes an octave up carry the tune over softer reeds.
                tone = 0.45 * pipes.pipe(hz(note + 12), length, ORGAN_RATE, rng, pipes.OPEN, brightness=1.2, attack_s=0.03)
                tone += 0.6 * pipes.pipe(hz(note), length, ORGAN_RATE, rng, pipes.OPEN, brightness=2.2, attack_s=0.02)
            else:
                tone = pipes.pipe(hz(note), length, ORGAN_RATE, rng, pipes.OPEN, brightness=2.2, attack_s=0.02)
                tone += 0.3 * pipes.pipe(hz(note + 12), length, ORGAN_RATE, rng, pipes.STOPPED, attack_s=0.03)
            organ_loop.add(out, tone, at + start * beat + rng.normal(0, 0.004))
        # The second time the bass walks root and fifth, and the chords sit an inversion up.
        root = chord[0] + (7 if second and bar % 2 else 0)
        bass = pipes.pipe(hz(root), beat * 0.9, ORGAN_RATE, rng, pipes.STOPPED, brightness=1.2, attack_s=0.02)
        organ_loop.add(out, 0.9 * bass, at + rng.normal(0, 0.004))
        upper = sorted(chord[1:])
        if second:
            upper = upper[1:] + [upper[0] + 12]
        for k in (1, 2):
            for note in upper:
                pah = pipes.pipe(hz(note), beat * 0.45, ORGAN_RATE, rng, pipes.OPEN, brightness=1.0, attack_s=0.015)
                organ_loop.add(out, 0.28 * pah, at + k * beat + rng.normal(0, 0.004))
    # Brought up round the circle: the resampler hears the loop's end before its start.
    factor, pad = loop.rate // ORGAN_RATE, ORGAN_RATE // 10
    up = signal.resample_poly(np.concatenate([out[-pad:], out, out[:pad]]), factor, 1)
    return up[pad * factor: -pad * factor]


def drums(loop, rng):
    """The organ's percussion: the bass drum on the one, light snare taps on two and
    three, a cymbal at the head of each phrase."""
    out = loop.zeros()
    beat = BAR_S / 3
    for bar in range(BARS):
        at = bar * BAR_S
        boom = modal.strike(modal.modes(rng.uniform(58, 64) * np.array([1, 1.6, 2.3]), [0.25, 0.12, 0.08],
                                        [1, 0.4, 0.2], loop.rate, 0.3, rng), loop.rate, 0.006)
        loop.add(out, boom * rng.uniform(0.85, 1.0), at)
        for k in (1, 2):
            if rng.uniform() < 0.7:
                n = int(0.08 * loop.rate)
                snap = rng.standard_normal(n) * np.exp(-np.arange(n) / (0.02 * loop.rate))
                snap = signal.sosfilt(signal.butter(2, [1500, 7000], "bandpass", fs=loop.rate, output="sos"), snap)
                body = modal.modes([rng.uniform(180, 220)], [0.05], [1], loop.rate, 0.08, rng)
                loop.add(out, 0.12 * (snap + 0.5 * body[:n]) * rng.uniform(0.6, 1.0), at + k * beat)
        if bar % 8 == 0:
            n = int(1.5 * loop.rate)
            crash = signal.sosfilt(signal.butter(2, 3000, "highpass", fs=loop.rate, output="sos"), rng.standard_normal(n))
            loop.add(out, 0.04 * crash * np.exp(-np.arange(n) / (0.4 * loop.rate)), at)
    return out


def machinery(loop, rng):
    """The drive: the motor's low hum, the pinion's teeth meshing (a rough tone at the
    tooth rate), and each crank's creak and clack as it lifts its horse, every turn a
    little different."""
    t = loop.times()
    turn_s = loop.seconds / TURNS
    teeth = 72
    mesh = np.sin(2 * np.pi * TURNS * teeth * t / loop.seconds) * (1 + 0.3 * noise.band(loop, rng, 2, 20))
    hum = np.sin(2 * np.pi * 100 * t) * 0.3 + noise.band(loop, rng, 40, 200) * 0.5
    mono = 0.2 * mesh + 0.3 * hum
    for stroke in range(TURNS * CRANKS):
        at = stroke * turn_s / CRANKS + rng.normal(0, 0.05)
        loop.add(mono, 0.5 * creaks.creak(rng, loop.rate, rng.uniform(0.3, 0.6), slips_hz=(50, 140),
                                          modes_hz=(300, 1800), modes=5), at)
        clack = modal.strike(modal.modes(rng.uniform(700, 1100) * np.array([1, 2.4, 4.1]), [0.03, 0.02, 0.01],
                                         [1, 0.5, 0.3], loop.rate, 0.05, rng), loop.rate, 0.0005)
        loop.add(mono, 0.3 * clack, at + rng.uniform(0.3, 0.5))
    return space.widen(loop, rng, mono, 0.5)


def children(loop, rng):
    """Children laughing and calling out, now near, now carried round on the horses."""
    out = loop.zeros(2)
    for at in events.poisson(loop, rng, 0.3):
        side = rng.uniform(-0.9, 0.9)
        distance = rng.uniform(2, 12)
        if rng.uniform() < 0.55:
            sound = babble.laugh(rng, loop.rate, rng.uniform(260, 340))
        else:
            # A call of two or three syllables, high and bright: "look!", "again!"
            pitch = rng.uniform(300, 420)
            notes = [chant.Syllable(0.05 + 0.28 * k, 0.26 if k < 2 else 0.45, pitch * rng.uniform(0.9, 1.25),
                                    str(rng.choice(["a", "i", "e", "o"])), str(rng.choice(["", "t", "n"])))
                     for k in range(int(rng.integers(2, 4)))]
            sound = chant.voices(rng, loop.rate, notes, 1.2, singers=1, groups=1, spread_s=0.0, throat=1.3)
            sound *= 0.11 / (np.sqrt(np.mean(sound[np.abs(sound) > 0.05 * np.abs(sound).max()] ** 2)) or 1.0)
        loop.add(out, space.pan(space.air(sound, loop.rate, distance), side), float(at))
    return out


def render(loop, rng):
    band = ORGAN * organ(loop, rng) + DRUMS * drums(loop, rng)
    # The loop begins half-way through a bar, so its seam is no downbeat's.
    band = np.roll(band, int(round(0.5 * BAR_S * loop.rate)))
    out = space.widen(loop, rng, band, 0.3) + MACHINE * machinery(loop, rng) + CHILDREN * children(loop, rng)
    # The fairground around: an open square, a little echo off the stalls.
    fair = space.room_response(loop.rate, rng, 0.8, bright_rt60_s=0.4, predelay_s=0.015, early=8, early_span_s=0.08)
    return space.reverberate(loop, out, fair, 0.12)

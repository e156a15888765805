"""The vehicle units: a pass-by glides in pitch by the Doppler ratio and peaks at 1/r of
its closest distance, its ground reflection cuts the notch its extra path predicts, and
an engine fires at rpm/60 · cylinders/2."""
import numpy as np
import pytest

from designer.units import vehicles

RATE = 48000


def tone_pass(speed, closest, ground=0.0, hz=1000.0, seconds=8.0):
    t = np.arange(int(seconds * RATE)) / RATE
    return vehicles.pass_by(np.sin(2 * np.pi * hz * t), RATE, speed, closest, ground=ground, air_m=1e9).sum(axis=0)


def frequency_near(x, at_s, span_s=0.5):
    """The strongest frequency of a stretch of `x`, found finely (zero-padded)."""
    part = x[int(at_s * RATE):int((at_s + span_s) * RATE)] * np.hanning(int(span_s * RATE))
    spectrum = np.abs(np.fft.rfft(part, 16 * part.size))
    return np.fft.rfftfreq(16 * part.size, 1 / RATE)[np.argmax(spectrum)]


@pytest.mark.parametrize("speed", [14.0, 30.0])
def test_a_pass_glides_by_the_doppler_ratio_and_is_loudest_at_its_closest(speed):
    x = tone_pass(speed, 5.0)
    coming, going = frequency_near(x, 0.3), frequency_near(x, 7.2)
    # Far off the line of approach the ratio nears its limit, (c + v)/(c − v).
    limit = (vehicles.SPEED_OF_SOUND + speed) / (vehicles.SPEED_OF_SOUND - speed)
    assert coming > 1000 > going
    assert coming / going == pytest.approx(limit, rel=0.015)
    level = np.sqrt(np.convolve(x * x, np.ones(480) / 480, "same"))
    assert np.argmax(level) / RATE == pytest.approx(4.0, abs=0.1)
    # At the closest moment, 1/r with the heights' rise (1.2 m): a tone's RMS of 1/√2,
    # and the two sides of a centred equal-power pan summing to √2.
    assert level.max() == pytest.approx(1 / np.hypot(5.0, 1.2), rel=0.05)


def test_the_ground_reflection_cuts_the_notch_of_its_extra_path():
    closest, source, listener = 4.0, 0.5, 1.5
    n = 4 * RATE
    noise = np.random.default_rng(1).standard_normal(n)
    heard = vehicles.pass_by(noise, RATE, 0.01, closest, source_height_m=source, listener_height_m=listener,
                             ground=1.0, air_m=1e9).sum(axis=0)
    extra = np.hypot(closest, source + listener) - np.hypot(closest, listener - source)
    notch = vehicles.SPEED_OF_SOUND / (2 * extra)
    spectrum = np.abs(np.fft.rfft(heard[RATE:3 * RATE])) ** 2
    freqs = np.fft.rfftfreq(2 * RATE, 1 / RATE)

    def level(hz):
        return spectrum[np.abs(freqs - hz) < 0.03 * hz].mean()

    assert level(notch) < 0.1 * level(notch / 2)


def test_an_engine_fires_at_its_rpm_and_cylinders():
    rng = np.random.default_rng(2)
    x = vehicles.engine(rng, RATE, np.full(2 * RATE, 1800.0), cylinders=4, roughness=0.0)
    spectrum = np.abs(np.fft.rfft(x))
    freqs = np.fft.rfftfreq(x.size, 1 / RATE)
    low = freqs < 300
    # The firing rate and its harmonics stand out: 1800/60 · 4/2 = 60 Hz.
    harmonics = [spectrum[np.abs(freqs - k * 60) < 1.0].max() for k in range(1, 5)]
    between = np.median(spectrum[low & (freqs > 20)])
    assert min(harmonics) > 20 * between


def test_a_vehicle_that_waits_then_moves_off_is_heard_at_each_moments_speed():
    seconds = 8.0
    t = np.arange(int(seconds * RATE)) / RATE
    # Standing 6 m to the right for 3 s, then pulling away to the right at 2 m/s².
    moving = np.maximum(t - 3.0, 0.0)
    along = 6.0 + moving ** 2
    heard = vehicles.travel(np.sin(2 * np.pi * 1000 * t), RATE, vehicles.along_path(RATE, along), 4.0,
                            ground=0.0, air_m=1e9)
    assert frequency_near(heard.sum(axis=0), 1.0) == pytest.approx(1000, abs=1.0)
    # At 7 s it goes at 8 m/s, nearly straight away: c/(c + v) of its pitch, heard a
    # little later than it left.
    assert frequency_near(heard.sum(axis=0), 6.9, 0.2) == pytest.approx(
        1000 * vehicles.SPEED_OF_SOUND / (vehicles.SPEED_OF_SOUND + 7.9), abs=4.0)
    left, right = np.sqrt(np.mean(heard[:, RATE:2 * RATE] ** 2, axis=1))
    assert right > 2 * left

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

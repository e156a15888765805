"""One checkable fact of a recording: a measure of its decoded samples and the range
that fact must fall in."""
from dataclasses import dataclass
from typing import Callable

import numpy as np


@dataclass(frozen=True)
class Fact:
    recipe: str                                       # "nature/river"
    what: str                                         # "bubbles per second"
    measure: Callable[[np.ndarray, int], float]      # (stereo samples, rate) → value
    low: float
    high: float

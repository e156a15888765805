"""Each recipe's own acoustic facts, measured on its decoded file: how often its events
come, where its energy lies, what recurs. The tables live beside this file, one per
family of sounds (facts_*.py), each a list of `Fact`s."""
import glob
import importlib
import os

import pytest

from measure import decoded
from facts import Fact

TABLES = sorted(os.path.basename(path)[:-3] for path in glob.glob(os.path.join(os.path.dirname(__file__), "facts_*.py")))
FACTS: list[Fact] = [fact for table in TABLES for fact in importlib.import_module(table).FACTS]


@pytest.mark.parametrize("fact", FACTS, ids=[f"{fact.recipe}: {fact.what}" for fact in FACTS])
def test_fact(fact):
    x, rate = decoded(fact.recipe)
    value = fact.measure(x, rate)
    assert fact.low <= value <= fact.high, f"{fact.what}: {value:.3g}, expected {fact.low:g}–{fact.high:g}"

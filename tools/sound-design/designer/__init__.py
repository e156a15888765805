"""Sonvale's sound designer: recipes that model how a sound is made, rendered into seamless loops."""

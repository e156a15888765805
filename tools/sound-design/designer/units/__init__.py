"""Small generators and processors, each a pure function of its parameters and a random
generator: noises, filters, envelopes, event processes, resonators and spaces."""

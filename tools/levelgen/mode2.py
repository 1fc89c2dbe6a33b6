"""Mode 2."""
LEVELS = {}

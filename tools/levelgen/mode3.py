"""Mode 3."""
LEVELS = {}

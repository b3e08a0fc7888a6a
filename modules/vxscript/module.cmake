# The script language needs nothing beyond core: Zstandard for compiled scripts comes through
# core's Compression.

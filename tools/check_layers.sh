#!/usr/bin/env bash
# Checks the layer order of the includes (tools/layers.txt); the work is in check_layers.py.
exec python3 "$(dirname "${BASH_SOURCE[0]}")/check_layers.py" "$@"

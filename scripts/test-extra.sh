#!/usr/bin/env bash
# The step ./run test runs after the Linux ctest and before the Windows tests: the robustness run
# (sanitizers, soak, fuzz). The argument is the Linux build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/robustness-tests.sh "$@"

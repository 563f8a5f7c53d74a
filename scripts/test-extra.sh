#!/usr/bin/env bash
# Test steps run by ./run test after the main ctest, one line each; the argument is its build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/robustness-tests.sh "$@"

#!/usr/bin/env bash
# Runs every benchmark under bench/: each folder's run.sh gets the build dir.
# Benchmarks print figures and ratios; they never fail on a time.
set -euo pipefail
build="$(cd "${1:?usage: bench/run.sh BUILD_DIR}" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
status=0
for script in "$here"/*/run.sh; do
  [ -e "$script" ] || continue
  echo "== $(basename "$(dirname "$script")") =="
  bash "$script" "$build" || status=1
  echo
done
exit $status

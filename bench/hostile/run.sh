#!/usr/bin/env bash
# Hostile-image benchmark: bench/hostile/run.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR [WORK_DIR]}"
if [ ! -x "$build/bin/hostile_bench" ]; then
  echo "hostile_bench not built (the browser is off in this build)"
  exit 0
fi
exec "$build/bin/hostile_bench" "$build/bin/Ordavis64" ${2:+"$2"}

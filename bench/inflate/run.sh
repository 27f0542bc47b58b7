#!/usr/bin/env bash
# Inflating on every core: bench/inflate/run.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR [WORK_DIR]}"
if [ ! -x "$build/bin/inflate_bench" ]; then
  echo "inflate_bench not built (the browser is off in this build)"
  exit 0
fi
exec "$build/bin/inflate_bench" "$build/bin/Ordavis64" ${2:+"$2"}

#!/usr/bin/env bash
# Find benchmark: bench/find/run.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR [WORK_DIR]}"
if [ ! -x "$build/bin/find_bench" ]; then
  echo "find_bench not built (the browser is off in this build)"
  exit 0
fi
exec env QT_QPA_PLATFORM=offscreen "$build/bin/find_bench" "$build/bin/Ordavis64" ${2:+"$2"}

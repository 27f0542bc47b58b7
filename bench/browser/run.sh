#!/usr/bin/env bash
# Browser window benchmark: bench/browser/run.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR [WORK_DIR]}"
if [ ! -x "$build/bin/browser_bench" ]; then
  echo "browser_bench not built (the browser is off in this build)"
  exit 0
fi
env QT_QPA_PLATFORM=offscreen "$build/bin/browser_bench" "$build/bin/Ordavis64" ${2:+"$2"}
echo
exec env QT_QPA_PLATFORM=offscreen "$build/bin/progress_bench" ${2:+"$2"}

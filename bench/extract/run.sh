#!/usr/bin/env bash
# Extraction and list benchmark: bench/extract/run.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR [WORK_DIR]}"
if [ ! -x "$build/bin/extract_bench" ]; then
  echo "extract_bench not built (the browser is off in this build)"
  exit 0
fi
exec "$build/bin/extract_bench" "$build/bin/Ordavis64" ${2:+"$2"}

#!/usr/bin/env bash
# Ordamend64 benchmark: bench/fixer/run.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR [WORK_DIR]}"
exec "$build/bin/fixer_bench" "$build/bin/Ordamend64" ${2:+"$2"}

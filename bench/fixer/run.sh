#!/usr/bin/env bash
# Ordamend64 benchmark: bench/fixer/run.sh BUILD_DIR [WORK_DIR]
source "$(dirname "$0")/../common/run-bench.sh"
bench_run fixer_bench Ordamend64 "$@"

#!/usr/bin/env bash
# Find benchmark: bench/find/run.sh BUILD_DIR [WORK_DIR]
source "$(dirname "$0")/../common/run-bench.sh"
bench_run find_bench Ordavis64 "$@"

#!/usr/bin/env bash
# Hostile-image benchmark: bench/hostile/run.sh BUILD_DIR [WORK_DIR]
source "$(dirname "$0")/../common/run-bench.sh"
bench_run hostile_bench Ordavis64 "$@"
echo
bench_run repetition_bench Ordavis64 "$@"

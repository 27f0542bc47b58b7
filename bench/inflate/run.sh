#!/usr/bin/env bash
# Inflating on every core: bench/inflate/run.sh BUILD_DIR [WORK_DIR]
source "$(dirname "$0")/../common/run-bench.sh"
bench_run inflate_bench Ordavis64 "$@"

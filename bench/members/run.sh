#!/usr/bin/env bash
# Library member benchmark: bench/members/run.sh BUILD_DIR [WORK_DIR]
source "$(dirname "$0")/../common/run-bench.sh"
bench_run members_bench Ordavis64 "$@"

#!/usr/bin/env bash
# Builds the deblocking fuzzer with clang (AddressSanitizer and libFuzzer) in
# a build directory of its own, writes a starting corpus of one data set per
# kind of record format, and fuzzes for the given number of seconds
# (default 300).
#   tests/fuzz/run-deblock-fuzzer.sh [SECONDS] [BUILD_DIR]
source "$(dirname "$0")/fuzz-build.sh"
fuzz_build deblock_fuzzer

# Format byte, LRECL and BLKSIZE (little-endian), then blocks: a 2-byte
# length and the block (see DeblockFuzzer.cpp).
corpus="$build/deblock-corpus"
mkdir -p "$corpus"
seed() { local name=$1 hex=$2; [ -f "$corpus/$name" ] || printf '%b' "$(sed 's/../\\x&/g' <<<"$hex")" > "$corpus/$name"; }
seed fb  '04''0a00''2800''1e00''c1c2c3c4c5c6c7c8c9c0''c1c2c3c4c5c6c7c8c9c0''c1c2c3c4c5c6c7c8c9c0'
seed vb  '05''5400''2003''0e00''000e0000''000a0000''c1c2c3c4c5c6'
seed vbs '0d''5400''2003''0c00''000c0000''00080100''c1c2c3c4''0c00''000c0000''00080200''c5c6c7c8'
seed u   '92''0000''0000''0500''c1c2404040'

"$build/bin/deblock_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=70000 -rss_limit_mb=2048 \
  -print_final_stats=1

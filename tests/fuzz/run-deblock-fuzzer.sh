#!/usr/bin/env bash
# Builds the deblocking fuzzer with clang (AddressSanitizer and libFuzzer) in
# a build directory of its own, writes a starting corpus of one data set per
# kind of record format, and fuzzes for the given number of seconds
# (default 300).
#   tests/fuzz/run-deblock-fuzzer.sh [SECONDS] [BUILD_DIR]
source "$(dirname "$0")/fuzz-build.sh"
fuzz_build deblock_fuzzer

# One data set per kind of record format, in the fuzzer's input form: the
# format byte, LRECL and BLKSIZE (little-endian), then blocks, each a 2-byte
# length and the block (see DeblockFuzzer.cpp). Octal escapes for printf.
corpus="$build/deblock-corpus"
mkdir -p "$corpus"
write_input() { [ -f "$corpus/$1" ] || printf "$2" > "$corpus/$1"; }
write_input fixed-blocked '\004\012\000\050\000\036\000ABCDEFGHIJABCDEFGHIJABCDEFGHIJ'
write_input variable-blocked '\005\124\000\040\003\016\000\000\016\000\000\000\012\000\000ABCDEF'
write_input variable-spanned \
  '\015\124\000\040\003\014\000\000\014\000\000\000\010\001\000ABCD\014\000\000\014\000\000\000\010\002\000EFGH'
write_input undefined '\222\000\000\000\000\005\000AB   '

"$build/bin/deblock_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=70000 -rss_limit_mb=2048 \
  -print_final_stats=1

#!/usr/bin/env bash
# Builds the listing fuzzer with clang (AddressSanitizer and libFuzzer) in a
# build directory of its own, makes a starting corpus with the tape builder, and
# fuzzes for the given number of seconds (default 300).
#   tests/fuzz/run-listing-fuzzer.sh [SECONDS] [BUILD_DIR]
source "$(dirname "$0")/fuzz-build.sh"
fuzz_build listing_fuzzer tapebuild

corpus="$build/listing-corpus"
mkdir -p "$corpus"
tb="$build/bin/tapebuild"
add_tape() { local name=$1; shift; [ -f "$corpus/$name" ] || "$tb" "$@" "$corpus/$name" "${TAPE_DESCRIPTION}"; }
TAPE_DESCRIPTION='vol1 V1; hdr A.B; tm; blocks 3x80 text; block 3000 text chunk 1000; tm; eof A.B; tm; tm'
add_tape aws --format aws
add_tape het-zlib --format het-zlib
add_tape het-bzip2 --format het-bzip2
add_tape bt-zlib --format bt-zlib
add_tape bt-hw --format bt-hw
add_tape ascii --format aws --ascii
TAPE_DESCRIPTION='blocks 3x100 pattern; tm; block 80 text; tm; tm'
add_tape fkt --format fkt

# The fuzz target writes each input as a scratch image into a directory of
# this run under /dev/shm, removed however the run ends (a crash skips the
# target's own clean-up). -rss_limit_mb guards against a leak
# turning into a hang.
shm=/dev/shm
[ -w "$shm" ] || shm=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$shm/ordavis-fuzz-XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
ORDAVIS_FUZZ_SCRATCH=$scratch "$build/bin/listing_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=200000 -rss_limit_mb=2048 \
  -print_final_stats=1

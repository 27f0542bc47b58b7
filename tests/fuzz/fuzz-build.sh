# Sourced by the run-*-fuzzer.sh scripts, with their arguments: goes to the
# top of the tree, sets seconds (default 300) and build (default build-fuzz)
# from [SECONDS] [BUILD_DIR], and builds the given targets there with clang
# (AddressSanitizer and libFuzzer).
#   fuzz_build TARGET...
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
seconds=${1:-300}
build=${2:-build-fuzz}

fuzz_build()
{
  CC=clang CXX=clang++ cmake -S . -B "$build" -DORDAVIS_BUILD_FUZZERS=ON -DORDAVIS_BUILD_BROWSER=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" --target "$@" >/dev/null
}

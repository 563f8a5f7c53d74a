#!/usr/bin/env bash
# Robustness checks beyond the ordinary test run: the test suite built by clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, a short soak under them, and a bounded
# libFuzzer run of plugMain from the committed corpus, and the program cache's two-thread test
# under ThreadSanitizer. (The GL hygiene, fault-injection and soak
# tests of the ordinary build run in its own ctest.)
#   ORVO_FUZZ_SECONDS   length of the fuzz run (default 60)
#   ORVO_HEADER_FUZZ_SECONDS  length of the effect-file header's fuzz run (default 20)
#   ORVO_SANITIZER_DIR  build folder (default build-asan)
#   ORVO_TSAN_DIR       ThreadSanitizer build folder (default build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
ORVO_WITH_CLANG=1 bash scripts/setup.sh

build=${ORVO_SANITIZER_DIR:-build-asan}
jobs=${ORVO_JOBS:-2}
fuzz_seconds=${ORVO_FUZZ_SECONDS:-60}
# Debug keeps the plugin's own assertions (the host GL state check at every frame); -O1 keeps it
# quick. fuzzer-no-link adds the coverage the fuzz target needs, so one build serves both.
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -fsanitize=fuzzer-no-link -O1"
# The plugin module links with no undefined symbol allowed, so the sanitizer runtime is the shared
# one, for the module and the programs that load it alike.
runtime_dir=$(dirname "$(clang -print-file-name=libclang_rt.asan-x86_64.so)")
link="-shared-libasan -Wl,-rpath,$runtime_dir"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$link" \
  -DCMAKE_MODULE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" \
  -DORVO_BUILD_TOOLS=ON -DORVO_FUZZ=ON >/dev/null
cmake --build "$build" -j"$jobs"
mkdir -p "$build/mesa-shader-cache"

# Mesa is not instrumented and stays loaded to the end (the headless context never terminates
# its display), so what the sanitizers report is the plugin's, the host's or the tests'.
# intercept_tls_get_addr=0: clang 14's runtime guesses the extent of a thread's dynamic TLS block
# (Mesa's, allocated lazily on the heap) from the 16 bytes in front of it whenever the block lands
# 16 bytes past a page boundary; those bytes are then the allocator's own chunk header, and the
# leak check scans a range starting near address 0 and dies ("Tracer caught signal 11") after
# the test itself has passed. Where the block lands depends on the heap's history, so about one
# process in a hundred met it. Without the interception the dynamic TLS blocks are plain heap
# chunks to the leak check; the plugin keeps nothing of its own there.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizers/lsan-mesa.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# The renderer's end-to-end tests run the sanitized orvo-render with ffmpeg on whole clips, and
# the preview's window tests whole windows on Xvfb through the uninstrumented X and GLFW
# libraries: they add minutes and no plugin code that the other tests leave out.
(cd "$build" && ctest -j"$jobs" --output-on-failure --timeout 900 -LE soak -E '^(Renderer\.|PreviewWindow$)')
(cd "$build" && ORVO_SOAK_FRAMES=1000 ctest -L soak --output-on-failure --timeout 900)

# The program cache is the one part of the plugin that two threads may enter at once (hosts with
# a GL context per thread): its two-thread test under ThreadSanitizer, in a build of its own.
tsan_build=${ORVO_TSAN_DIR:-build-tsan}
tsan_flags="-fsanitize=thread -fno-omit-frame-pointer -O1 -g"
cmake -S . -B "$tsan_build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$tsan_flags" -DCMAKE_CXX_FLAGS="$tsan_flags" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  -DORVO_BUILD_TOOLS=OFF >/dev/null
cmake --build "$tsan_build" -j"$jobs" --target program_cache_tests
mkdir -p "$tsan_build/mesa-shader-cache"
MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410 MESA_SHADER_CACHE_DIR="$PWD/$tsan_build/mesa-shader-cache" \
  TSAN_OPTIONS=halt_on_error=1 \
  "$tsan_build/tests/program_cache_tests" --gtest_filter='ProgramCache.Concurrent*'

# New inputs go to a scratch folder; the committed corpus is only read.
corpus=$PWD/fuzz/corpus
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410 \
  MESA_SHADER_CACHE_DIR="$PWD/mesa-shader-cache" \
  ./fuzz/orvo_fuzz -max_total_time="$fuzz_seconds" -len_control=0 -max_len=256 -timeout=60 \
    -rss_limit_mb=6144 -artifact_prefix="$PWD/" -print_final_stats=1 "$scratch" "$corpus")

# The effect file's header reader, from its own committed corpus (the examples' headers).
header_corpus=$PWD/fuzz/header-corpus
header_scratch=$(mktemp -d)
trap 'rm -rf "$scratch" "$header_scratch"' EXIT
(cd "$build" && ./fuzz/orvo_header_fuzz -max_total_time="${ORVO_HEADER_FUZZ_SECONDS:-20}" -max_len=4096 -timeout=10 \
    -artifact_prefix="$PWD/" -print_final_stats=1 "$header_scratch" "$header_corpus")

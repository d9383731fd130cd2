# What scripts/test.d/40-fuzz.sh and scripts/fuzz_long.sh share; sourced,
# from the project's folder: the fuzz targets built with clang into
# build-fuzz/, and the sanitizers' options for running them.
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DRENAMER_BUILD_FUZZ=ON -DRENAMER_BUILD_TESTS=OFF -DRENAMER_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

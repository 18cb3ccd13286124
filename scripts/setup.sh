#!/usr/bin/env bash
# Installs the build and test tools that a fresh machine may lack.
#   NEED_TESTS=0  skip GoogleTest (the programs alone need none)
#   NEED_FUZZ=1   clang with its fuzzing runtime
#   NEED_TMUX=1   tmux (the builder's terminal tests)
set -euo pipefail

updated=0
install() {
  [ $# -gt 0 ] || return 0
  update
  apt-get install -y --no-install-recommends "$@"
}
update() {
  [ "$updated" = 1 ] && return 0
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  updated=1
}

# True when clang++ links a libFuzzer target with the sanitizers the fuzz
# build uses; asks the compiler itself, whatever its version and file layout.
fuzz_runtime_works() {
  local dir status=0
  dir=$(mktemp -d)
  printf '%s\n' 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    >"$dir/t.cc"
  clang++ -fsanitize=fuzzer,address,undefined "$dir/t.cc" -o "$dir/t" \
    >/dev/null 2>&1 || status=1
  rm -rf "$dir"
  return $status
}

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
if [ "${NEED_TESTS:-1}" = 1 ]; then
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  [ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
fi
if [ "${NEED_FUZZ:-0}" = 1 ]; then
  command -v clang++ >/dev/null || need+=(clang)
fi
if [ "${NEED_TMUX:-0}" = 1 ]; then
  command -v tmux >/dev/null || need+=(tmux)
fi
install "${need[@]}"

# The fuzzing runtime ships apart from clang on some systems: take the package
# of the installed clang's major version, else the distribution's default.
if [ "${NEED_FUZZ:-0}" = 1 ] && ! fuzz_runtime_works; then
  major=$(clang++ -dumpversion | cut -d. -f1)
  update
  if apt-cache show "libclang-rt-$major-dev" >/dev/null 2>&1; then
    install "libclang-rt-$major-dev"
  else
    install libclang-rt-dev
  fi
  fuzz_runtime_works || { echo "clang++ cannot link a fuzz target" >&2; exit 1; }
fi

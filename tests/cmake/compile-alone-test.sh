#!/usr/bin/env bash
# A unity batch hides a source that uses what only an earlier source of its batch included: the
# batch builds, the source alone does not. The check names that source, and passes once the
# source includes what it uses.
#   compile-alone-test.sh CHECKER
set -uo pipefail
checker=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree build=$work/build
mkdir -p "$tree"
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(alone LANGUAGES CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
add_library(batched STATIC Whole.cpp Leaning.cpp)
set_target_properties(batched PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
CMAKE
printf '#pragma once\nstruct Thing { int n = 1; };\n' >"$tree/Thing.h"
printf '#pragma once\nstruct Thing;\nint size(const Thing& thing);\n' >"$tree/ThingFwd.h"
printf '#include "Thing.h"\nint whole() { return Thing{}.n; }\n' >"$tree/Whole.cpp"
printf '#include "ThingFwd.h"\nint size(const Thing& thing) { return thing.n; }\n' >"$tree/Leaning.cpp"
cmake -S "$tree" -B "$build" -G Ninja >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
cmake --build "$build" >"$work/log" 2>&1 || { echo "FAILED: the batch does not build:"; cat "$work/log"; exit 1; }
failed=0
if out=$("$checker" --build "$build" --jobs 2 2>&1); then
  echo "FAILED: a source that leans on its batch passed: $out"; failed=1
elif ! grep -q "Leaning.cpp: does not compile alone" <<<"$out" || grep -q "Whole.cpp: does not" <<<"$out"; then
  echo "FAILED: the report does not name Leaning.cpp alone: $out"; failed=1
fi
sed -i 's/ThingFwd.h/Thing.h/' "$tree/Leaning.cpp"
cmake --build "$build" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
out=$("$checker" --build "$build" --jobs 2 2>&1) || { echo "FAILED: a source that includes what it uses: $out"; failed=1; }
exit $failed

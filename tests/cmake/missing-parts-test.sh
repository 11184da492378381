#!/usr/bin/env bash
# What the build names must be there: a test program's listed source that is missing, or a
# platform folder without its CMakeLists.txt, stops the configuration with CI set or not, naming
# what is missing. Built without it, or left out, the tests it holds would vanish in silence.
#   missing-parts-test.sh ROOT
set -uo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# part removed from a copy of the tree | what the configuration says | CI settings tried
while IFS='|' read -r part expect modes; do
  rm -rf "$work/tree" "$work/build"
  mkdir "$work/tree"
  cp -r "$root/CMakeLists.txt" "$root/cmake" "$root/config" "$root/platform" "$root/src" "$root/server" \
    "$root/judging" "$root/resources" "$root/tests" "$work/tree/"
  rm "$work/tree/$part"
  for ci in $modes; do
    if [ $ci = unset ]; then run=(env -u CI); else run=(env CI=true); fi
    if out=$("${run[@]}" cmake -S "$work/tree" -B "$work/build" -G Ninja -DKP_BUILD_BENCH=OFF 2>&1); then
      fail "configured without $part (CI $ci)"
    else
      grep -qF -- "$expect" <<<"$out" || fail "without $part (CI $ci) the configuration does not say '$expect': $out"
    fi
    rm -rf "$work/build"
  done
  echo "checked: $part"
done <<'PARTS'
tests/src/MyClass/ChallengeTest.cpp|test_classes: missing source|unset true
platform/web/CMakeLists.txt|platform/web|unset
PARTS
exit $failed

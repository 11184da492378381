#!/usr/bin/env bash
# The include check judges what the compiler read. A small tree laid out as the project is
# (include-fixture/) passes as it stands; then every case below is added to it, each in files
# (and a library) of its own, the tree is built again, and the check fails naming each break
# and none of the reads that keep the rules.
#   include-rules-test.sh ROOT CHECKER MODE
# MODE: plain (a source a compiler run), unity (batches by folder, through ccache, which
# scripts/setup installs) or make (Makefiles: the compiler's .d files in place of ninja's record).
set -uo pipefail
root=$1 checker=$2 mode=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/cmake"
cp -r "$root/tests/cmake/include-fixture/." "$tree/"
mv "$tree/project.cmake" "$tree/CMakeLists.txt"
cp "$root/cmake/IncludeRules.cmake" "$tree/cmake/"
# The build lies inside the tree, as build-test does in a worktree: what it generates is not
# judged.
build=$tree/build
options=(-G Ninja)
case $mode in
  plain) ;;
  unity)
    launcher=$(command -v ccache) || { echo "FAILED: ccache is not installed (scripts/setup installs it)"; exit 1; }
    options+=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
    # ccache then rewrites the paths below the tree to relative ones, in the command and in what
    # the compiler reports reading (a folder reached by a link as the folder it is).
    export CCACHE_BASEDIR=$tree CCACHE_NOHASHDIR=true ;;
  make) options=(-G "Unix Makefiles") ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
cmake -S "$tree" -B "$build" "${options[@]}" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
make_tree() { cmake --build "$build" -j 2 >"$work/build.log" 2>&1 || { cat "$work/build.log"; return 1; }; }
check() {
  "$checker" --root "$tree" --build "$build" --targets "$build/include-rules-targets.txt" \
    "$tree/include-rules.txt" 2>&1
}
failed=0
fail() { echo "FAILED: $*"; failed=1; }

make_tree || exit 1
out=$(check) || fail "the fixture as it stands breaks its rules: $out"

# case | files it adds, "PATH=TEXT" separated by " ;; " (TEXT through printf %b; "->PATH" makes a
# symbolic link) | lines it adds to the fixture's CMakeLists (through printf %b) | what the check
# says (an extended regular expression), or "passes": then the check names none of its files.
cases=$(cat <<'CASES'
an include through a macro|platform/macro/Break.cpp=#define HEADER "../../src/study/Word.h"\n#include HEADER||platform/macro/Break.cpp: reads .*src/study/Word.h
a comment inside the directive|platform/comment/Break.cpp=#include /* the app */ "../../src/study/Word.h"||platform/comment/Break.cpp: reads .*src/study/Word.h
a directive continued on the next line|platform/continued/Break.cpp=#include \\\n"../../src/study/Word.h"||platform/continued/Break.cpp: reads .*src/study/Word.h
an .inl header|platform/inl/Break.inl=#include "../../src/study/Word.h" ;; platform/inl/Break.cpp=#include "Break.inl"||platform/inl/Break.cpp: reads .*src/study/Word.h
a header without an extension|platform/bare/Break=#include "../../src/study/Word.h" ;; platform/bare/Break.cpp=#include "Break"||platform/bare/Break.cpp: reads .*src/study/Word.h
a source directly in src/|src/Stray.cpp=int stray() { return 0; }||src/Stray.cpp: compiled, but no rule holds it
a symlinked header|platform/linkedheader/Word.h=->../../src/study/Word.h ;; platform/linkedheader/Break.cpp=#include "Word.h"||platform/linkedheader/Break.cpp: reads .*platform/linkedheader/Word.h, that is src/study/Word.h
a symlinked folder|platform/linkedfolder/study=->../../src/study ;; platform/linkedfolder/Break.cpp=#include "study/Word.h"||platform/linkedfolder/Break.cpp: reads .*src/study/Word.h
src given to a platform library as an include folder|platform/searchpath/Break.cpp=#include "study/Word.h"|target_include_directories(kp_searchpath PRIVATE ${CMAKE_SOURCE_DIR}/src)|platform/searchpath/Break.cpp: reads .*src/study/Word.h
a forced include|platform/forced/Break.cpp=int forced() { return 0; }|target_compile_options(kp_forced PRIVATE -include ${CMAKE_SOURCE_DIR}/src/Lib/Lib.h)|platform/forced/Break.cpp: reads .*src/Lib/Lib.h
a test folder under no rule|tests/server/ServerTest.cpp=int serverTest() { return 0; }||tests/server/ServerTest.cpp: compiled, but no rule holds it
a layer reaching up through a header of its own|platform/foundation/Break.h=#include "../uikit/View.h" ;; platform/foundation/Break.cpp=#include "Break.h"||platform/foundation/Break.cpp: reads .*platform/uikit/View.h
an app folder reading another's insides|src/Lib/Break.cpp=#include "study/Word.h"||src/Lib/Break.cpp: reads .*src/study/Word.h
a test reading the app|tests/platform/Break.cpp=#include "../../src/Lib/Lib.h"||tests/platform/Break.cpp: reads .*src/Lib/Lib.h
a cycle of services|platform/net/Break.cpp=#include "web/Web.h"||read cycle in platform: (net -> web -> net|web -> net -> web)
a platform library linking the app|platform/linksapp/Break.cpp=int linksApp() { return 0; }|target_link_libraries(kp_linksapp PUBLIC kp_app)|kp_linksapp \(platform/linksapp\) links kp_app
a layer linking one above it||target_link_libraries(kp_foundation PUBLIC kp_uikit)|kp_foundation \(platform/foundation\) links kp_uikit
an app source in a platform library's list|src/study/Smuggled.cpp=int smuggled() { return 0; }|target_sources(kp_web PRIVATE ${CMAKE_SOURCE_DIR}/src/study/Smuggled.cpp)|kp_web \(platform/web\) compiles src/study/Smuggled.cpp
a platform library linking the app through an ALIAS|platform/aliaslink/Break.cpp=int aliasLink() { return 0; }|add_library(kp_app_alias ALIAS kp_app)\ntarget_link_libraries(kp_aliaslink PUBLIC kp_app_alias)|kp_aliaslink \(platform/aliaslink\) links kp_app
a platform library linking the app in a generator expression|platform/genexlink/Break.cpp=int genexLink() { return 0; }|target_link_libraries(kp_genexlink PUBLIC $<BUILD_INTERFACE:kp_app>)|kp_genexlink \(platform/genexlink\) links kp_app
an ALIAS of the app in a nested generator expression|platform/nestedlink/Break.cpp=int nestedLink() { return 0; }|target_link_libraries(kp_nestedlink PRIVATE $<$<BOOL:1>:kp_app_alias>)|kp_nestedlink \(platform/nestedlink\) links kp_app
a platform header read only by the app|platform/web/Leak.h=#pragma once\n#include "../../src/study/Word.h" ;; src/study/UsesLeak.cpp=#include "web/Leak.h"\nint usesLeak() { return word(); }||platform/web/Leak.h: reads .*src/study/Word.h
a platform source calling the app through an extern declaration|platform/externcall/Break.cpp=extern int wordTwice();\nint externCall() { return wordTwice(); }||kp_externcall \(platform/externcall\) uses wordTwice\(\), defined by kp_app
a program linking the app's archive through its link options|platform/uikit/Tool.cc=int main() { return 0; }|add_executable(kp_linkoption ${CMAKE_SOURCE_DIR}/platform/uikit/Tool.cc)\ntarget_link_options(kp_linkoption PRIVATE $<TARGET_FILE:kp_app>)\nadd_dependencies(kp_linkoption kp_app)|kp_linkoption \(platform/uikit\) links kp_app
an app source in a platform library's list inside a generator expression|src/study/Hidden.cpp=int hidden() { return 0; }|target_sources(kp_net PRIVATE $<1:${CMAKE_SOURCE_DIR}/src/study/Hidden.cpp>)|kp_net \(platform/net\) compiles src/study/Hidden.cpp
a platform library compiling an app source through a symlink|src/study/Linked.cpp=int linked() { return 0; } ;; platform/linkedsource/Linked.cpp=->../../src/study/Linked.cpp||kp_linkedsource \(platform/linkedsource\) compiles src/study/Linked.cpp
an app header copied into the build folder|platform/copied/Break.cpp=#include "Word.h"\nint copied() { return word(); }|configure_file(${CMAKE_SOURCE_DIR}/src/study/Word.h ${CMAKE_BINARY_DIR}/copied/Word.h COPYONLY)\ntarget_include_directories(kp_copied PRIVATE ${CMAKE_BINARY_DIR}/copied)|platform/copied/Break.cpp: reads .*copied/Word.h, that is src/study/Word.h
an app header as a platform library's precompiled header|platform/pch/Break.cpp=int pch() { return word(); }|target_precompile_headers(kp_pch PRIVATE ${CMAKE_SOURCE_DIR}/src/study/Word.h)|kp_pch \(platform/pch\) compiles [^ ]*cmake_pch[^ ]*, which reads .*src/study/Word.h
a program linking the app's archive as an IMPORTED library|platform/web/Tool.cc=int main() { return 0; }|add_library(kp_app_archive STATIC IMPORTED)\nset_target_properties(kp_app_archive PROPERTIES IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/${CMAKE_STATIC_LIBRARY_PREFIX}kp_app${CMAKE_STATIC_LIBRARY_SUFFIX})\nadd_executable(kp_imported ${CMAKE_SOURCE_DIR}/platform/web/Tool.cc)\ntarget_link_libraries(kp_imported PRIVATE kp_app_archive)\nadd_dependencies(kp_imported kp_app)|kp_imported \(platform/web\) links kp_app
a platform header read only by the app, keeping its rule|platform/net/Only.h=#pragma once\n#include "Net.h"\ninline int only() { return net(); } ;; src/study/UsesOnly.cpp=#include "net/Only.h"\nint usesOnly() { return only(); }||passes
an app folder reading a shared one|src/study/Pass.cpp=#include "Lib/Lib.h"\nint studyPass() { return lib(); }||passes
a layer reading one below, spelled from its folder|platform/uikit/Pass.cpp=#include "../foundation/Base.h"\nint uikitPass() { return base(); }||passes
a test reading the platform|tests/platform/Pass.cpp=#include "../../platform/web/Web.h"\nint testPass() { return web(); }||passes
a test program compiling a platform source it may read|platform/web/Shared.cpp=int shared() { return 0; }|target_sources(kp_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/web/Shared.cpp)|passes
CASES
)
while IFS='|' read -r name files cmake expect; do
  while read -r entry; do
    [ -n "$entry" ] || continue
    path=${entry%%=*} text=${entry#*=}
    mkdir -p "$(dirname "$tree/$path")"
    if [[ $text == '->'* ]]; then
      ln -s "${text#->}" "$tree/$path"
    else
      printf '%b\n' "$text" >"$tree/$path"
    fi
  done < <(sed 's/ ;; /\n/g' <<<"$files")
  printf '%b\n' "$cmake" >>"$tree/cases.cmake"
done <<<"$cases"
cmake -S "$tree" -B "$build" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
make_tree || exit 1
out=$(check) && fail "the check passed with every break in the tree: $out"
while IFS='|' read -r name files cmake expect; do
  if [ "$expect" = passes ]; then
    for entry in $(sed 's/ ;; /\n/g; s/=[^\n]*//g' <<<"$files"); do
      ! grep -qF -e "  $entry: " -e "compiles $entry," <<<"$out" || fail "$name: the check names $entry"
    done
  else
    grep -qE -- "$expect" <<<"$out" || fail "$name: the report does not say /$expect/"
  fi
  echo "checked: $name"
done <<<"$cases"
[ $failed = 0 ] || echo "the report: $out"
exit $failed

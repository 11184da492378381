#!/usr/bin/env bash
# The include rules hold however an include is spelled: each break below, made in a copy of the
# tree, fails the check of its rules file and names the file and the include; includes that keep
# the rules (however spelled) pass, and so does the tree as it stands.
#   include-rules-test.sh ROOT RULES     RULES: platform or src, the rules file of tests/RULES/
set -uo pipefail
root=$1 only=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree"
cp -r "$root/cmake" "$root/platform" "$root/src" "$root/server" "$root/judging" "$root/tests" "$tree/"
check() { cmake -DROOT="$tree" -DRULES="$tree/tests/$1/include-rules.txt" -P "$tree/cmake/CheckIncludes.cmake" 2>&1; }
failed=0
fail() { echo "FAILED: $*"; failed=1; }

out=$(check "$only") || fail "the tree as it stands breaks tests/$only/include-rules.txt: $out"

# rules file | file added to the tree | its include | what the check says (an extended regular
# expression), or "passes"
while IFS='|' read -r rules file include expect; do
  [ "$rules" = "$only" ] || continue
  mkdir -p "$(dirname "$tree/$file")"
  printf '%s\n' "$include" >"$tree/$file"
  if out=$(check "$rules"); then
    [ "$expect" = passes ] || fail "$file with $include passed tests/$rules/include-rules.txt"
  elif [ "$expect" = passes ]; then
    fail "$file with $include broke tests/$rules/include-rules.txt: $out"
  else
    grep -qE -- "$expect" <<<"$out" || fail "$file with $include: the report does not say /$expect/: $out"
  fi
  rm "$tree/$file"
  echo "checked: $file $include"
done <<'CASES'
src|src/Lib/KpBreak.cpp|#include "src/study/KpWord.h"|src/Lib/KpBreak.cpp: "src/study/KpWord.h", that is src/study/KpWord.h
src|src/Lib/KpBreak.cpp|#include "../study/KpWord.h"|src/Lib/KpBreak.cpp: "../study/KpWord.h", that is src/study/KpWord.h
src|src/Lib/KpBreak.cpp|#include <study/KpWord.h>|src/Lib/KpBreak.cpp: <study/KpWord.h>, that is src/study/KpWord.h
src|src/accounts/KpBreak.cpp|#include "study/KpWord.h"|src/accounts/KpBreak.cpp: "study/KpWord.h"
src|src/exam/KpBreak.h|#include "questions/KpZQuestionViews.h"|include cycle in src: (exam -> questions -> exam|questions -> exam -> questions)
src|src/study/modules/KpBreak.cpp|#include "../KpWord.h"|passes
src|src/study/modules/KpBreak.cpp|#include "../../network/KpNetwork.h"|passes
src|server/KpBreak.cpp|#include "../src/study/KpWord.h"|server/KpBreak.cpp: "../src/study/KpWord.h", that is src/study/KpWord.h
src|server/KpBreak.cpp|#include "uikit/UIView.h"|server/KpBreak.cpp: "uikit/UIView.h", that is platform/uikit/UIView.h
src|server/KpBreak.cpp|#include "KpZJudging.h"|passes
src|judging/KpBreak.cpp|#include "../platform/uikit/UIView.h"|judging/KpBreak.cpp: "../platform/uikit/UIView.h", that is platform/uikit/UIView.h
src|judging/KpBreak.cpp|#include "network/KpNetwork.h"|judging/KpBreak.cpp: "network/KpNetwork.h", that is src/network/KpNetwork.h
platform|platform/uikit/KpBreak.cpp|#include "../../src/study/KpWord.h"|platform/uikit/KpBreak.cpp: "../../src/study/KpWord.h", that is src/study/KpWord.h
platform|tests/platform/uikit/KpBreakTest.cpp|#include "../../../src/study/KpWord.h"|tests/platform/uikit/KpBreakTest.cpp: "../../../src/study/KpWord.h"
platform|platform/foundation/KpBreak.h|#include "uikit/UIView.h"|platform/foundation/KpBreak.h: "uikit/UIView.h", that is platform/uikit/UIView.h
platform|platform/quartz/KpBreak.h|#include "media/AVAudioPlayer.h"|platform/quartz/KpBreak.h: "media/AVAudioPlayer.h"
platform|platform/paint/KpBreak.h|#include "uikit/UIColor.h"|platform/paint/KpBreak.h: "uikit/UIColor.h"
platform|platform/net/KpBreak.cpp|#include "render/ViewRenderer.h"|platform/net/KpBreak.cpp: "render/ViewRenderer.h"
platform|platform/net/KpBreak.h|#include "web/NSURLRequest.h"|include cycle in platform: (net -> web -> net|web -> net -> web)
platform|platform/uikit/KpBreak.h|#include "../quartz/CALayer.h"|passes
CASES
exit $failed

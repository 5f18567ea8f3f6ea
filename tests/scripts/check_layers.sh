#!/usr/bin/env bash
# scripts/check-layers on copies of the source tree: the tree as it is passes; an include of the
# prompts interface planted in model/ or engine/ (either spelling), an error shown there
# (ShowError, ShowErrorMessage, ShownOnError, also passed as a handler), or an include of a higher
# floor, is refused with the file named.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/scripts/check-layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$check" "$root/src" || fail "the source tree itself is refused"

plant() {  # plant NAME FILE LINE EXPECTED-MESSAGE
  local copy="$work/$1"
  cp -r "$root/src" "$copy"
  printf '%s\n' "$3" >>"$copy/$2"
  local out rc=0
  out=$("$check" "$copy" 2>&1) || rc=$?
  [ "$rc" -ne 0 ] || fail "$1: $2 with '$3' was not refused"
  grep -qF "$2 $4" <<<"$out" || fail "$1: unexpected message: $out"
  echo "ok: $1"
}

plant model-prompts model/CRules.cpp '#include "base/Prompts.h"' "includes the prompts interface"
plant engine-prompts engine/Odds.cpp '#include "base/Prompts.h"' "includes the prompts interface"
plant engine-header engine/Planted.h '#include "../base/Prompts.h"' "includes the prompts interface"
plant store-prompts store/Csv.cpp '#  include <base/Prompts.h>' "includes the prompts interface"
plant model-shows model/CRules.cpp 'void f(const GavError& e) { ShowError(e); }' "shows an error (ShowError)"
plant engine-shows engine/YearTotals.cpp '  ShowErrorMessage(Err::Engine);' "shows an error (ShowErrorMessage)"
plant store-shows store/Csv.cpp 'bool g() { return ShownOnError([] {}); }' "shows an error (ShownOnError)"
plant model-handler model/Pool.cpp 'void h(Pool& p) { p.Load(ShowError); }' "shows an error (ShowError)"
plant model-up model/CWeek.cpp '#include "app/Login.h"' "includes app/, a higher floor"
# A comment may name them.
cp -r "$root/src" "$work/comment"
printf '// the workflows show it with ShowError\n' >>"$work/comment/model/CRules.cpp"
"$check" "$work/comment" || fail "a comment naming ShowError in model/ is refused"
echo "ok: comments may name ShowError"
# The workflows may ask and show.
cp -r "$root/src" "$work/allowed"
printf '#include "base/Prompts.h"\n' >>"$work/allowed/app/Settings.cpp"
printf 'void k(const GavError& e) { ShowError(e); }\n' >>"$work/allowed/admin/LockWeek.cpp"
"$check" "$work/allowed" || fail "an include of the prompts interface in app/ is refused"
echo "ok: app may ask"

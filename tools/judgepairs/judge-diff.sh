#!/bin/sh
# judge-diff.sh OLDREV [NEWREV]: the fill-in judge of two revisions side by
# side. Builds judgepairs against each revision's judge (NEWREV by default
# the work tree), judges the same pairs with both (the corpus of real keys,
# their typings and changes, the keys crossed, generated pairs, the rows of
# the examiners' verdicts) and prints every pair whose verdict changed, as
# "old -> new", then a count for each direction. Needs g++ and pkg-config's
# Qt5Core.
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 OLDREV [NEWREV]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(git -C "$here" rev-parse --show-toplevel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# The judge's sources of a revision (or of the work tree for an empty one)
# into a directory.
judge_sources() {
    rev=$1 dir=$2
    mkdir -p "$dir"
    for file in TypedAnswer.h TypedAnswer.cpp AnswerReader.h AnswerReader.cpp; do
        if [ -z "$rev" ]; then
            [ ! -f "$root/practice/$file" ] || cp "$root/practice/$file" "$dir/"
        elif git -C "$root" cat-file -e "$rev:practice/$file" 2>/dev/null; then
            git -C "$root" show "$rev:practice/$file" >"$dir/$file"
        fi
    done
    [ -f "$dir/TypedAnswer.cpp" ] || { echo "$0: no judge in ${rev:-the work tree}" >&2; exit 1; }
}

# judgepairs against the judge in a directory. The judge's files are one
# unit, as the practice library's unity build compiles them.
build() {
    dir=$1
    {
        [ ! -f "$dir/AnswerReader.cpp" ] || echo '#include "AnswerReader.cpp"'
        echo '#include "TypedAnswer.cpp"'
    } >"$dir/judge.cpp"
    # shellcheck disable=SC2046
    g++ -std=c++17 -fPIC -O2 -I"$dir" -I"$here" $(pkg-config --cflags Qt5Core) \
        "$dir/judge.cpp" "$here/judgepairs.cpp" "$here/JudgingCorpus.cpp" "$here/ExaminerVerdicts.cpp" \
        $(pkg-config --libs Qt5Core) -o "$dir/judgepairs"
}

judge_sources "$1" "$work/old"
judge_sources "${2:-}" "$work/new"
build "$work/old"
build "$work/new"

data="$root/tests/practice/data"
"$work/new/judgepairs" --pairs "$data/judging-keys.tsv" "$data/examiner-verdicts.tsv" >"$work/pairs"
"$work/old/judgepairs" <"$work/pairs" >"$work/old.out"
"$work/new/judgepairs" <"$work/pairs" >"$work/new.out"

# Both print one line for each pair, in order: "verdict<TAB>pair".
paste "$work/old.out" "$work/new.out" | awk -F '\t' '
    function named(v) { return v == 1 ? "right" : "wrong" }
    # The old line has four fields: verdict, typed, stored, what.
    $1 != $5 {
        change = named($1) " -> " named($5)
        print change "\t" $2 "\t" $3 "\t" $4
        count[change]++
    }
    END {
        printf "%d pairs judged\n", NR
        printf "right -> wrong: %d\n", count["right -> wrong"]
        printf "wrong -> right: %d\n", count["wrong -> right"]
    }'

#!/usr/bin/env bash
# Figures of the source tree: lines per folder (sources outside tests/, bench/, fuzz/ and
# examples/ counted as the program) and the longest functions.
# Usage: scripts/code-figures.sh [number of functions, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-5}
program_dirs=(core surface engine tools game prefs app resources platform)

echo "lines per folder (wc -l of *.h and *.cpp):"
total=0
for top in "${program_dirs[@]}"; do
    while IFS= read -r dir; do
        n=$(find "$dir" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) -exec cat {} + 2>/dev/null | wc -l)
        [ "$n" -gt 0 ] && printf '%7d  %s\n' "$n" "$dir"
    done < <(find "$top" -type d | sort)
    total=$((total + $(find "$top" \( -name '*.h' -o -name '*.cpp' \) -exec cat {} + | wc -l)))
done
platform=$(find platform \( -name '*.h' -o -name '*.cpp' \) -exec cat {} + | wc -l)
printf '%7d  program in all; platform/ %d (%d %%)\n' "$total" "$platform" $((platform * 100 / total))
for dir in tests bench fuzz; do
    printf '%7d  %s\n' "$(find "$dir" \( -name '*.h' -o -name '*.cpp' \) -exec cat {} + | wc -l)" "$dir"
done

echo
echo "the $count longest functions of the program (lines from signature to closing brace):"
find "${program_dirs[@]}" -name '*.cpp' -print0 |
    xargs -0 ctags -x --c++-kinds=f --fields=+ne --_xformat='%{end} %n %N %F' 2>/dev/null |
    awk '$1 != "" && $1 >= $2 { printf "%5d  %s  %s:%d\n", $1 - $2 + 1, $3, $4, $2 }' |
    sort -rn | head -n "$count"

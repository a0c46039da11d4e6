#!/usr/bin/env bash
# Runs every benchmark program of a release build and prints one table:
# each figure beside the baseline measured in the same run, their ratio, the
# goal and whether it is met.
set -uo pipefail
build=${1:-build/release}
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
for program in "$build"/bench/*_bench; do
  [ -x "$program" ] || continue
  echo "running $(basename "$program") ..." >&2
  QT_QPA_PLATFORM=offscreen "$program" | grep '^ROW' >> "$rows" || echo "  $(basename "$program") failed" >&2
done
awk -F'\t' '
BEGIN {
  printf "| %-45s | %-10s | %12s | %12s | %7s | %-18s | %-4s |\n", "operation", "size", "median", "baseline", "ratio", "goal", "met"
  printf "|%s|%s|%s|%s|%s|%s|%s|\n", "-----------------------------------------------", "------------", "--------------", "--------------", "---------", "--------------------", "------"
}
{
  op=$2; size=$3; med=$4+0; base=$5+0; rgoal=$6; agoal=$7
  ratio = (base > 0) ? med / base : 0
  goal=""; met="yes"
  if (rgoal != "-") { goal = sprintf("<= %sx", rgoal); if (ratio > rgoal + 0) met = "no" }
  if (agoal != "-") { goal = goal (goal != "" ? ", " : "") sprintf("< %s ms", agoal); if (med >= agoal + 0) met = "no" }
  printf "| %-45s | %-10s | %12.3f | %12.3f | %6.2fx | %-18s | %-4s |\n", op, size, med, base, ratio, goal, met
}' "$rows"
echo
echo "Times in ms, memory in MB; median of the runs each program makes."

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
# Typing and long work again on the largest script asked for, in MB: minutes
# and a few GB of memory (SCRIVLET_BENCH_LARGEST=1000 make bench).
largest=${SCRIVLET_BENCH_LARGEST:-}
if [ "${largest:-0}" -gt 100 ] 2>/dev/null; then
  for program in "$build"/bench/typing_bench "$build"/bench/longwork_bench; do
    [ -x "$program" ] || continue
    echo "running $(basename "$program") $largest ..." >&2
    QT_QPA_PLATFORM=offscreen "$program" "$largest" | grep '^ROW' >> "$rows" || echo "  $(basename "$program") $largest failed" >&2
  done
fi
awk -F'\t' '
BEGIN {
  printf "| %s | %s | %s | %s | %s | %s | %s |\n", "operation", "size", "median", "baseline", "ratio", "goal", "met"
  printf "|---|---|---:|---:|---:|---|---|\n"
}
{
  op=$2; size=$3; med=$4+0; base=$5+0; rgoal=$6; agoal=$7
  ratio = (base > 0) ? sprintf("%.2fx", med / base) : "-"
  baseText = (base > 0) ? sprintf("%.3f", base) : "-"
  goal=""; met=""
  if (rgoal != "-") { goal = sprintf("<= %gx", rgoal); met = (base > 0 && med / base <= rgoal + 0) ? "yes" : "no" }
  if (agoal != "-") { goal = goal (goal != "" ? ", " : "") sprintf("< %g ms", agoal); if (med >= agoal + 0) met = "no"; else if (met == "") met = "yes" }
  if (goal == "") { goal = "-"; met = "-" }
  printf "| %s | %s | %.3f | %s | %s | %s | %s |\n", op, size, med, baseText, ratio, goal, met
}' "$rows"
echo
echo "Times in ms, memory in MB; median of the runs each program makes."

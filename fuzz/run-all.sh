#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds, each from its seed
# corpus (copied, so the repository stays as it is). Exits non-zero on the
# first target that finds a fault; the input is left in the printed directory.
set -euo pipefail
build=$(cd "${1:-build/fuzz}" && pwd)
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
status=0
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  mkdir -p "$work/$name"
  if [ -d "$here/corpus/$name" ]; then cp -r "$here/corpus/$name/." "$work/$name/"; fi
  echo "fuzzing $name for ${seconds}s"
  if ! (cd "$work" && "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -print_final_stats=0 "$work/$name" > "$work/$name.log" 2>&1); then
    echo "FAULT in $name; log and input under $work"
    tail -40 "$work/$name.log"
    status=1
    break
  fi
  grep -E '^Done|DONE' "$work/$name.log" | tail -1 || true
done
[ $status -eq 0 ] && rm -rf "$work"
exit $status

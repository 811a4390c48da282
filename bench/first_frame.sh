# Process start to the first presented frame: a toolkit window with a small tree against the least a
# Win32 program does to present one Direct2D frame. Medians of five process starts each. Sourced by
# tools/bench.
first_frame_median() {
  local runs=() i
  for i in 1 2 3 4 5; do runs+=("$(wine "$1" 2>/dev/null | tr -d '\r')"); done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p
}
ours=$(first_frame_median "$ZV_BUILD/bench/bench_first_frame.exe")
bare=$(first_frame_median "$ZV_BUILD/bench/bench_bare_first_frame.exe")
echo "first_frame_ms: $ours ms"
echo "bare_first_frame_ms: $bare ms"
awk -v a="$ours" -v b="$bare" 'BEGIN { if (b > 0) printf "ratio_first_frame_over_bare: %.2f\n", a / b }'

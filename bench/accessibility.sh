# The screen reader's costs through the provider: a walk of a two-pane window on 1,000 files, a
# find by name among 100,000 rows, and providers made with no client listening. Sourced by
# tools/bench.
data=$(zv_bench_flat100k)
thousand=$ZV_BUILD/bench-data/flat1000
if [[ ! -f $thousand/.complete ]]; then
  rm -rf "$thousand"
  mkdir -p "$thousand"
  for i in $(seq -w 1000); do : >"$thousand/file$i.txt"; done
  touch "$thousand/.complete"
fi
wine "$ZV_BUILD/bench/bench_accessibility.exe" "$(winepath -w "$thousand")" "$(winepath -w "$data/flat")" 2>/dev/null | tr -d '\r'

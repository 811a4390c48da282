# A pane on the 100,000-file folder of the ordering benchmark: opening it, a header click, a filter
# keystroke, a streamed search update, and twelve panes' private memory. Sourced by tools/bench.
data=$(zv_bench_flat100k)
small=$ZV_BUILD/bench-data/small
if [[ ! -d $small ]]; then
  mkdir -p "$small/folder"
  for i in $(seq 20); do echo "$i" >"$small/file$i.txt"; done
fi
big_w=$(winepath -w "$data/flat")
small_w=$(winepath -w "$small")
wine "$ZV_BUILD/bench/bench_pane.exe" "$big_w" "$small_w" 2>/dev/null | tr -d '\r'
wine "$ZV_BUILD/bench/bench_pane.exe" "$big_w" "$small_w" memory 2>/dev/null | tr -d '\r'

# The screen reader's costs through the provider: a walk of a two-pane window on 1,000 files, a
# find by name among 100,000 rows, and providers made with no client listening. Sourced by
# tools/bench.
data=$ZV_BUILD/bench-data/flat100k
if [[ ! -f $data/.complete ]]; then
  rm -rf "$data"
  python3 "$ZV_ROOT/../shared/bench/gen_tree.py" "$data" 0 1 --flat 100000 >/dev/null
  touch "$data/.complete"
fi
thousand=$ZV_BUILD/bench-data/flat1000
if [[ ! -f $thousand/.complete ]]; then
  rm -rf "$thousand"
  mkdir -p "$thousand"
  for i in $(seq -w 1000); do : >"$thousand/file$i.txt"; done
  touch "$thousand/.complete"
fi
wine "$ZV_BUILD/bench/bench_accessibility.exe" "$(winepath -w "$thousand")" "$(winepath -w "$data/flat")" 2>/dev/null | tr -d '\r'

# The subfolder search index over a million items, against the walkers and finders users compare
# us with, on the same tree. Sourced by tools/bench.
# ZV_BENCH_SCALE=10 runs our own figures (no peers) on a tree ten times as large instead: 10.5
# million items, about as many inodes (see df -i), made once in build/bench-data/tree10m and
# kept; making it takes many minutes, and so does each build of it.
scale=${ZV_BENCH_SCALE:-1}
if [[ $scale != 1 && $scale != 10 ]]; then
  zv_say "ZV_BENCH_SCALE is 1 or 10"
  return 1
fi
tree=$ZV_BUILD/bench-data/tree${scale}m
if [[ ! -f $tree.complete ]]; then
  rm -rf "$tree"
  python3 "$ZV_ROOT/../shared/bench/gen_tree.py" "$tree" $((scale * 1000000)) $((scale * 50000)) --loops >/dev/null
  touch "$tree.complete"
fi
# A folder of 100,000 files and one of 100, for the cost of a change in each.
wide=$ZV_BUILD/bench-data/wide
if [[ ! -f $wide.complete ]]; then
  rm -rf "$wide"
  python3 - "$wide" <<'PY'
import os, sys
for folder, count in (("big", 100000), ("small", 100)):
    path = os.path.join(sys.argv[1], folder)
    os.makedirs(path)
    for i in range(count):
        open(os.path.join(path, "f%d" % i), "wb").close()
PY
  touch "$wide.complete"
fi
saved_packages=("${ZV_PACKAGES[@]}")
ZV_PACKAGES=(fd-find plocate fzf)
zv_install
ZV_PACKAGES=("${saved_packages[@]}")

# Median seconds of five runs of a shell command line.
median_s() {
  local times=() i start end
  for i in 1 2 3 4 5; do
    start=$(date +%s%N); bash -c "$1" >/dev/null; end=$(date +%s%N)
    times+=("$(( (end - start) / 1000 ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p | awk '{printf "%.3f", $1 / 1000000}'
}

ours=$(wine "$ZV_BUILD/bench/bench_tree_index.exe" "$(winepath -w "$tree")" "${scale}m" "$(winepath -w "$wide")" | tr -d '\r')
echo "$ours"
[[ -n ${ZV_BENCH_RUNS:-} || $scale != 1 ]] && return 0 # shortened and scale runs leave the peers out
db=$ZV_BUILD/bench-data/tree1m.plocate.db
list=$ZV_BUILD/bench-data/tree1m.list
find "$tree" > "$list"
echo "fd_1m_s: $(median_s "fdfind -u . '$tree' | wc -l") s"
echo "find_1m_s: $(median_s "find '$tree' | wc -l") s"
echo "plocate_updatedb_1m_s: $(median_s "updatedb -l 0 -U '$tree' -o '$db'") s"
photo=$(median_s "plocate -d '$db' -i photo | wc -l")
echo "plocate_photo_1m_ms: $(awk -v s="$photo" 'BEGIN { printf "%.1f", s * 1000 }') ms"
# The same word found by our search, ordered and ready to show in the pane, on two threads.
search=$(sed -n 's/^search_1m_photo_2t_ms: \([0-9.]*\) ms$/\1/p' <<<"$ours")
echo "ratio_plocate_photo_over_search_photo_2t: $(awk -v p="$photo" -v s="$search" 'BEGIN { printf "%.1f", p * 1000 / s }') x"
fzf=$(median_s "fzf --filter photo < '$list' | wc -l")
echo "fzf_photo_1m_ms: $(awk -v s="$fzf" 'BEGIN { printf "%.1f", s * 1000 }') ms"

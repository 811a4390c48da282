# Start-up with a saved session of twelve panes on small folders, to the first presented frame that
# shows every visible pane's rows, against the least a Win32 program does to present one Direct2D
# frame. Medians of five process starts each. Sourced by tools/bench.
data=$ZV_BUILD/bench-data/startup
rm -rf "$data"
mkdir -p "$data/profile"
session="zuvirovodazezu-session=1
layout=12
activePane=0"
for p in $(seq 0 11); do
  mkdir -p "$data/folders/f$p"
  for f in $(seq 1 30); do echo "$p $f" > "$data/folders/f$p/file$f.txt"; done
  session+="
[pane]
activeTab=0
tab=name,asc,$(winepath -w "$data/folders/f$p" 2>/dev/null)"
done
printf '%s\n' "$session" > "$data/profile/session.ini"
startup_runs=() startup_mb=() open_runs=() bare_runs=()
for i in 1 2 3 4 5; do
  read -r ms mb opened < <(ZEMBRA_EXPLORER_DATA_DIR="$(winepath -w "$data/profile" 2>/dev/null)" \
    wine "$ZV_BUILD/bench/bench_startup.exe" 2>/dev/null | tr -d '\r')
  startup_runs+=("$ms")
  startup_mb+=("$mb")
  open_runs+=("$opened")
  bare_runs+=("$(wine "$ZV_BUILD/bench/bench_bare_first_frame.exe" 2>/dev/null | tr -d '\r')")
done
median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
ours=$(median "${startup_runs[@]}")
bare=$(median "${bare_runs[@]}")
echo "startup_12_panes_ms: $ours ms"
echo "bare_first_frame_ms: $bare ms"
awk -v a="$ours" -v b="$bare" 'BEGIN { if (b > 0) printf "ratio_startup_over_bare_first_frame: %.2f\n", a / b }'
echo "startup_private_mb: $(median "${startup_mb[@]}") MB"
echo "startup_window_open_ms: $(median "${open_runs[@]}") ms"

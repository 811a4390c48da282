# The program on a folder whose file system answers every request below it only after a set time,
# as a hung share does (tests/fixtures/slow_share.py, mounted here on the host). Sourced by
# tools/bench. Prints what the window's thread asked there while a pane opened, refreshed and tabbed
# into it with the tree shown, how long the program took to end after its window closed with a pane
# still waiting, and the requests per item while a pane lists the folder against a bare
# FindFirstFileExW loop over the same folder in the same run.
slow_root=$ZV_BUILD/bench-data/slow-share
slow_skip() { echo "slow_share: skipped: $*"; }

# Mounts the backing folder with the delay; false (with the reason printed) when the host cannot.
slow_mount() {
  mkdir -p "$slow_root/mount"
  rm -f "$slow_root/ready" "$slow_root/log"
  setsid /usr/bin/python3 "$ZV_ROOT/tests/fixtures/slow_share.py" "$slow_root/backing" "$slow_root/mount" \
    --slow /slow --delay "$1" --log "$slow_root/log" --program ZuviroVodazezu --program bench_bare_list \
    --ready "$slow_root/ready" >"$slow_root/errors" 2>&1 </dev/null &
  slow_pid=$!
  local i
  for i in $(seq 200); do
    [[ -f $slow_root/ready ]] && return 0
    kill -0 "$slow_pid" 2>/dev/null || break
    sleep 0.05
  done
  slow_skip "the file system could not be mounted: $(tr '\n' ' ' <"$slow_root/errors")"
  slow_unmount
  return 1
}

slow_unmount() {
  fusermount -u "$slow_root/mount" 2>/dev/null || fusermount -u -z "$slow_root/mount" 2>/dev/null || true
  local i
  for i in $(seq 100); do kill -0 "$slow_pid" 2>/dev/null || return 0; sleep 0.05; done
  kill -9 "$slow_pid" 2>/dev/null || true
}

# Runs the program with a script on a two-pane session; sets slow_exit to when it ended.
slow_program() {
  local data=$slow_root/data
  rm -rf "$data"
  mkdir -p "$data" "$slow_root/left" "$slow_root/right"
  printf 'zuvirovodazezu-session=1\nlayout=2h\nactivePane=0\n[pane]\nactiveTab=0\ntab=name,asc,%s\n[pane]\nactiveTab=0\ntab=name,asc,%s\n' \
    "$(winepath -w "$slow_root/left" 2>/dev/null)" "$(winepath -w "$slow_root/right" 2>/dev/null)" >"$data/session.ini"
  ZEMBRA_EXPLORER_DATA_DIR="$(winepath -w "$data" 2>/dev/null)" ZEMBRA_EXPLORER_SCRIPT="$1" \
    timeout 120 wine "$ZV_BUILD/src/ZuviroVodazezu.exe" >/dev/null 2>&1 || true
  slow_exit=$(date +%s.%N)
}

if [[ ! -e /dev/fuse ]]; then
  slow_skip "the host has no /dev/fuse"
else
  rm -rf "$slow_root"
  mkdir -p "$slow_root/backing/slow/sub/deep"
  for i in $(seq 20); do echo "$i" >"$slow_root/backing/slow/file$i.txt"; done
  echo deep >"$slow_root/backing/slow/sub/deep/four.txt"
  slow_w=$(winepath -w "$slow_root/mount/slow" 2>/dev/null)
  out_w=$(winepath -w "$slow_root" 2>/dev/null)

  # 1.5 s for every request, as a hung share: the window's requests, and the end with a pane waiting.
  if slow_mount 1.5; then
    slow_program "key=f8;nav=$slow_w;wait;key=f5;wait;tab=$slow_w\\sub;wait;wait;wait;wait;wait;state=$out_w\\last.txt"
    last=$(stat -c %.9Y "$slow_root/last.txt" 2>/dev/null || echo 0)
    window=$(awk -F'\t' '$4 ~ /^ZuviroVodazezu/ && $2 == $3 && ($7 == "/slow" || index($7, "/slow/") == 1)' \
      "$slow_root/log" | wc -l)
    slow_unmount
    echo "slow_share_window_requests: $window"
    if [[ $last == 0 ]]; then
      echo "slow_share_exit_ms: never (the script did not reach its last step)"
    else
      # The window closes 0.6 s after the last step.
      awk -v e="$slow_exit" -v l="$last" 'BEGIN { printf "slow_share_exit_ms: %.0f ms\n", (e - l - 0.6) * 1000 }'
    fi
  fi

  # A short delay, so the listing ends: the requests per item of the pane's listing and of a bare loop.
  if slow_mount 0.02; then
    slow_program "nav=$slow_w;wait;wait;wait;wait;wait;wait;wait;wait;wait;wait;state=$out_w\\listed.txt"
    rows=$(grep -c '^row=' "$slow_root/listed.txt" 2>/dev/null || echo 0)
    items=$(find "$slow_root/backing/slow" -mindepth 1 -maxdepth 1 | wc -l)
    ours=$(awk -F'\t' '$4 ~ /^ZuviroVodazezu/ && index($7, "/slow/") == 1' "$slow_root/log" | wc -l)
    : >"$slow_root/log"
    wine "$ZV_BUILD/bench/bench_bare_listing.exe" "$slow_w" >/dev/null 2>&1
    bare=$(awk -F'\t' '$4 ~ /^bench_bare_list/ && index($7, "/slow/") == 1' "$slow_root/log" | wc -l)
    slow_unmount
    echo "slow_share_listed_rows: $rows of $items"
    awk -v r="$ours" -v n="$items" 'BEGIN { printf "slow_share_listing_requests_per_item: %.2f\n", r / n }'
    awk -v r="$bare" -v n="$items" 'BEGIN { printf "bare_listing_requests_per_item: %.2f\n", r / n }'
  fi
fi

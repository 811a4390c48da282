# Ordering and filtering 100,000 names, against ls on the same folder. Sourced by tools/bench.
data=$(zv_bench_flat100k)
flat=$data/flat

# The locale-aware peer needs the en_US.UTF-8 locale.
if ! locale -a 2>/dev/null | grep -qi '^en_US\.utf-\?8$'; then
  saved_packages=("${ZV_PACKAGES[@]}")
  ZV_PACKAGES=(locales)
  zv_install
  ZV_PACKAGES=("${saved_packages[@]}")
  sed -i 's/^# *\(en_US.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  locale-gen >/dev/null
fi

# Median milliseconds of five runs of a command.
median_ms() {
  local times=() i start end
  for i in 1 2 3 4 5; do
    start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N)
    times+=("$(( (end - start) / 1000 ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p | awk '{printf "%.1f", $1 / 1000}'
}

ours=$(wine "$ZV_BUILD/bench/bench_order_filter.exe" "$(winepath -w "$flat")" | tr -d '\r')
echo "$ours"
ls_f=$(median_ms ls -f "$flat")
ls_locale=$(LC_ALL=en_US.UTF-8 median_ms ls "$flat")
ls_v=$(median_ms ls -v "$flat")
echo "ls_f_100k_ms: $ls_f ms"
echo "ls_locale_100k_ms: $ls_locale ms"
echo "ls_v_100k_ms: $ls_v ms"
name_ms=$(sed -n 's/^visible_rows_100k_name_ms: \([0-9.]*\) ms$/\1/p' <<<"$ours")
[[ -n $name_ms ]] && awk -v a="$ls_locale" -v b="$name_ms" 'BEGIN { printf "ratio_ls_locale_over_visible_rows_name: %.2f x\n", a / b }'

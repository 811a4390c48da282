# The list view on 100,000 rows against a naive list in the same run. Sourced by tools/bench.
wine "$ZV_BUILD/bench/bench_list_view.exe" 2>/dev/null | tr -d '\r'

# The icon grid on 100,000 items against the naive list of the list benchmark, and a folder's first
# screen of icons against asking the system for each in turn. Sourced by tools/bench.
wine "$ZV_BUILD/bench/bench_file_views.exe" 2>/dev/null | tr -d '\r'

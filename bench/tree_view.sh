# The tree view on a balanced tree of 100,000 folders against a naive tree in the same run. Sourced by tools/bench.
wine "$ZV_BUILD/bench/bench_tree_view.exe" 2>/dev/null | tr -d '\r'

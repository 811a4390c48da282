# Posting work to the UI thread, against one PostMessageW per item. Sourced by tools/bench.
wine "$ZV_BUILD/bench/bench_dispatch.exe" | tr -d '\r'

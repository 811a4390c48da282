# The tree view on a balanced tree of 100,000 folders against a naive tree in the same run, and the
# folder tree revealing a folder eight levels below its drive's root in a tree made by gen_tree.py
# against listing the folders on the way. Sourced by tools/bench.
wine "$ZV_BUILD/bench/bench_tree_view.exe" 2>/dev/null | tr -d '\r'

tree=$ZV_BUILD/bench-data/tree100k
if [[ ! -f $tree.complete ]]; then
  rm -rf "$tree"
  python3 "$ZV_ROOT/../shared/bench/gen_tree.py" "$tree" 100000 10000 >/dev/null
  touch "$tree.complete"
fi
# The first folder, in name order, at the depth that puts it eight levels below the root of the
# drive the tree is on (the tree's own root when that is already deeper).
target=$(/usr/bin/python3 - "$tree" <<'PY'
import os, sys
root = os.path.abspath(sys.argv[1])
want = max(1, 8 - len([p for p in root.split(os.sep) if p]))
level = [root]
for _ in range(want):
    below = []
    for folder in level:
        below += sorted(os.path.join(folder, n) for n in os.listdir(folder)
                        if not n.startswith(".") and os.path.isdir(os.path.join(folder, n)))
    level = below or level
print(level[0])
PY
)
wine "$ZV_BUILD/bench/bench_folder_tree.exe" "$(winepath -w "$target")" 2>/dev/null | tr -d '\r'

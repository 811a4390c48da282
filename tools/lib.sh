# Shared by tools/run, tools/test and tools/bench: installs what the build needs, builds, and runs
# Windows programs under Wine in a private prefix on a virtual display. Source it; do not run it.

ZV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZV_BUILD=${ZV_BUILD:-$ZV_ROOT/build}
ZV_PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 xvfb xauth
             x11-apps fonts-noto-cjk fonts-dejavu-core googletest cmake ninja-build python3
             python3-fonttools fonts-materialdesignicons-webfont fuse python3-fusepy)

zv_say() { printf '%s\n' "$*" >&2; }

# Installs the missing packages (quietly; nothing when all are there).
zv_install() {
  local missing=() p
  for p in "${ZV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [[ ${#missing[@]} == 0 ]] && return 0
  zv_say "installing: ${missing[*]}"
  local sudo=""
  [[ $(id -u) == 0 ]] || sudo=sudo
  $sudo apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The benchmarks' folder of 100,000 files made by the shared generator (once per build folder); its
# files lie in the folder's "flat" below it.
zv_bench_flat100k() {
  local data=$ZV_BUILD/bench-data/flat100k
  if [[ ! -f $data/.complete ]]; then
    rm -rf "$data"
    python3 "$ZV_ROOT/../shared/bench/gen_tree.py" "$data" 0 1 --flat 100000 >/dev/null
    touch "$data/.complete"
  fi
  printf '%s\n' "$data"
}

# Configures (once) and builds the given targets, or everything.
zv_build() {
  if [[ ! -f $ZV_BUILD/build.ninja ]]; then
    cmake -S "$ZV_ROOT" -B "$ZV_BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ZV_ROOT/cmake/mingw-w64.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  # Builds of several work trees on one machine take turns: each one uses every core.
  flock "${TMPDIR:-/tmp}/zuvirovodazezu-build.lock" cmake --build "$ZV_BUILD" --parallel "$(nproc)" "${targets[@]}"
}

# Starts a virtual X display of our own; sets DISPLAY and ZV_XVFB_PID.
zv_start_display() {
  local n=90
  while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  ZV_XVFB_PID=$!
  local i
  for i in $(seq 100); do
    [[ -e /tmp/.X11-unix/X$n ]] && break
    kill -0 "$ZV_XVFB_PID" 2>/dev/null || { zv_say "Xvfb did not start"; return 1; }
    sleep 0.1
  done
  export DISPLAY=":$n"
}

# The private Wine prefix, made and set up once: Windows 10, no crash dialog, and the Windows font
# families mapped to installed ones (test set-up only; the program asks for its real families).
zv_prefix() {
  export WINEPREFIX=$ZV_BUILD/wineprefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
  if [[ -f $WINEPREFIX/.zv-ready ]]; then
    zv_icon_fonts
    return 0
  fi
  zv_say "setting up the Wine prefix"
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1
  wine winecfg -v win10 </dev/null >/dev/null 2>&1
  local reg=$ZV_BUILD/prefix-setup.reg
  cat >"$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Segoe UI"="DejaVu Sans"
"Segoe UI Semibold"="DejaVu Sans"
"Segoe UI Symbol"="DejaVu Sans"
"Tahoma"="DejaVu Sans"
"Malgun Gothic"="Noto Sans CJK KR"
"Microsoft YaHei UI"="Noto Sans CJK SC"
"Microsoft JhengHei UI"="Noto Sans CJK TC"
"Yu Gothic UI"="Noto Sans CJK JP"
"Consolas"="DejaVu Sans Mono"
REG
  wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
  wineserver -w
  zv_icon_fonts
  touch "$WINEPREFIX/.zv-ready"
}

# Wine has none of the system icon fonts, and every icon would draw as an empty box: the prefix gets
# stand-ins under the same family names, made from a freely licensed icon font (test set-up only;
# the program asks for its real families). Made again when the maker changes.
zv_icon_fonts() {
  local maker=$ZV_ROOT/tools/wine/make_icon_font.py stamp=$WINEPREFIX/.zv-icon-fonts
  local source=/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf
  [[ -f $stamp && ! $maker -nt $stamp ]] && return 0
  /usr/bin/python3 "$maker" "$source" "$WINEPREFIX/drive_c/windows/Fonts" || { zv_say "no icon fonts made"; return 1; }
  local reg=$ZV_BUILD/prefix-fonts.reg
  cat >"$reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]
"Segoe Fluent Icons (TrueType)"="segoefluenticons-standin.ttf"
"Segoe MDL2 Assets (TrueType)"="segoemdl2assets-standin.ttf"
REG
  wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
  wineserver -w
  touch "$stamp"
}

# A persistent wineserver with its helpers detached from our pipes, so each program starts fast.
zv_start_wine() {
  zv_prefix
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
  wineserver -p </dev/null >/dev/null 2>&1
  wineboot </dev/null >/dev/null 2>&1
  zv_keep_desktop
}

# Wine ends its desktop process a second after the last program on the desktop exits, and the next
# program to open a window starts it again holding that program's standard error: a test's output
# pipe then stays open after the test ended and the runner waits on it until the test times out.
# A program of ours stays on the desktop for the whole session, so the desktop starts once, here.
zv_keep_desktop() {
  local source=$ZV_ROOT/tools/wine/desktop_keeper.c keeper=$ZV_BUILD/tools/desktop_keeper.exe
  if [[ ! -f $keeper || $source -nt $keeper ]]; then
    mkdir -p "$(dirname "$keeper")"
    x86_64-w64-mingw32-gcc -O2 -mwindows -o "$keeper" "$source"
  fi
  setsid wine "$keeper" </dev/null >/dev/null 2>&1 &
  local i
  for i in $(seq 100); do
    pgrep -f 'explorer.exe /desktop' >/dev/null && return 0
    sleep 0.1
  done
  zv_say "the Wine desktop did not start"
}

# Ends what zv_session started; safe to call twice.
zv_stop() {
  if [[ -n ${WINEPREFIX:-} ]]; then
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
  fi
  if [[ -n ${ZV_XVFB_PID:-} ]]; then
    kill "$ZV_XVFB_PID" 2>/dev/null || true
    wait "$ZV_XVFB_PID" 2>/dev/null || true
    ZV_XVFB_PID=""
  fi
}

# Display (our own unless keepDisplay is given and one is set) and Wine, stopped again on exit.
zv_session() {
  trap zv_stop EXIT
  trap 'exit 130' INT TERM
  if [[ ${1:-} != keepDisplay || -z ${DISPLAY:-} ]]; then zv_start_display; fi
  zv_start_wine
}

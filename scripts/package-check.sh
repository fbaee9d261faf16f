#!/usr/bin/env bash
# Builds the release program once and makes the Debian package from that build, installs the
# package as a user would, runs what it installed, checks its files with Debian's tools, and
# removes it again with no file left behind. Also installs the same build under a prefix with
# spaces and runs it from there. Run as root on Debian 12 after scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPLURIX_TESTS=OFF
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/plurix-saver_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$PWD/$build"/plurix-saver_*_amd64.deb)
echo "== package $(basename "$deb"): $(stat -c %s "$deb") bytes"
dpkg-deb --field "$deb" Package Version Depends Recommends Suggests Installed-Size

fail() { echo "package check: $*" >&2; exit 1; }
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

echo "== lintian (errors fail the check)"
lintian --fail-on error --display-info "$deb"

# The user's folders of every run below.
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"
export XDG_RUNTIME_DIR="$tmp/run" TMPDIR="$tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
log="$XDG_CONFIG_HOME/Plurix/PlurixSaver/Log/PlurixSaver.log"
# Renders two savers whose pictures come from the data folder; the data must be found.
render_two() {
  local exe=$1 out=$2
  "$exe" "-Render=Planets,frames=3,size=320x240,out=$out/planets.png" >"$out/render.txt" 2>&1
  "$exe" "-Render=Labirinth,frames=3,size=320x240,out=$out/maze.gif" >>"$out/render.txt" 2>&1
  [ -s "$out/planets_00003.png" ] && [ -s "$out/maze.gif" ] || fail "$exe rendered no frames"
  ! grep -q "program's data" "$out/render.txt" || fail "$exe: $(cat "$out/render.txt")"
  ! grep -q "No picture loaded" "$log" || fail "$exe drew without its pictures: $(grep "No picture" "$log")"
}

echo "== installed under a prefix with spaces"
cmake --install "$build" --prefix "$tmp/a prefix" >/dev/null
mkdir -p "$tmp/spaces"
render_two "$tmp/a prefix/bin/ssPlurix" "$tmp/spaces"
[ "$(readlink -f "$tmp/a prefix/libexec/xscreensaver/ssPlurix")" = "$tmp/a prefix/bin/ssPlurix" ] ||
  fail "the hack does not lead to the program"

echo "== apt-get install"
apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
dpkg -L plurix-saver >"$tmp/files"
[ "$(command -v ssPlurix)" = /usr/bin/ssPlurix ] || fail "ssPlurix is not on PATH"
mkdir -p "$tmp/pkg"
render_two ssPlurix "$tmp/pkg"

echo "== validators"
desktop-file-validate /usr/share/applications/example.plurix.PlurixSaver.desktop
appstreamcli validate --no-net /usr/share/metainfo/example.plurix.PlurixSaver.metainfo.xml
man_page=/usr/share/man/man1/ssPlurix.1.gz
if [ ! -e "$man_page" ]; then
  # This machine's dpkg leaves manual pages out: read the one the package carries.
  dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$tmp" ./usr/share/man/man1/ssPlurix.1.gz
  man_page="$tmp/usr/share/man/man1/ssPlurix.1.gz"
fi
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" >"$tmp/man.txt" 2>"$tmp/man-warnings.txt"
[ ! -s "$tmp/man-warnings.txt" ] || fail "man: $(cat "$tmp/man-warnings.txt")"
grep -q "XSCREENSAVER_WINDOW" "$tmp/man.txt" || fail "the manual page did not render"

echo "== the hack and the configuration window on an X server"
Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp 5>"$tmp/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$tmp/display")"
/usr/libexec/xscreensaver/ssPlurix --root --saver Clock >"$tmp/hack.txt" 2>&1 &
hack=$!
pids+=($hack)
sleep 2
kill -0 "$hack" 2>/dev/null || fail "the hack ended early: $(cat "$tmp/hack.txt")"
grep -q "Hack in window" "$log" || fail "the hack drew nothing: $(cat "$tmp/hack.txt")"
kill -TERM "$hack"
wait "$hack" || fail "the hack did not end cleanly on SIGTERM"
ssPlurix /c >"$tmp/config.txt" 2>&1 &
config=$!
pids+=($config)
shown=
for _ in $(seq 300); do
  shown=$(xdotool search --onlyvisible --pid "$config" 2>/dev/null || true)
  [ -n "$shown" ] && break
  sleep 0.1
done
[ -n "$shown" ] || fail "/c showed no window: $(cat "$tmp/config.txt")"
kill -TERM "$config"
wait "$config" || fail "/c did not end cleanly on SIGTERM: $(cat "$tmp/config.txt")"

echo "== apt-get remove"
apt-get remove -y -qq --purge plurix-saver >/dev/null
left=0
while read -r f; do
  [ "$f" = "/." ] && continue
  if [ -L "$f" ] || [ -f "$f" ]; then echo "left behind: $f" >&2; left=1; fi
done <"$tmp/files"
for d in /usr/share/plurix-saver /usr/share/doc/plurix-saver; do
  [ ! -e "$d" ] || { echo "left behind: $d" >&2; left=1; }
done
[ "$left" = 0 ] || fail "files of the package are left behind"
echo "== package check passed"

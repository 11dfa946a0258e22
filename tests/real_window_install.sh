#!/usr/bin/env bash
# Installing: cmake --install puts the game, the replay tool, the data, a desktop entry and an
# icon under a prefix, and the installed game finds its data from any directory (a data/ in
# the current directory first). cpack -G DEB makes a package with its Debian dependencies whose
# game, unpacked anywhere, runs the same way.
#
# usage: real_window_install.sh BUILD_DIR XSHOT
set -u
BUILD="$1"; XSHOT="$2"
. "$(dirname "$0")/xvfb_lib.sh"
. "$(dirname "$0")/real_window_players_lib.sh"
command -v xdotool >/dev/null || fail "xdotool is missing"

# runs_from BINARY DIR NAME: the game started in DIR shows its picture and ends on Escape.
runs_from() {
  start_game_with "$1" "$2"
  wait_for_window >/dev/null || exit 1
  wait_drawn "$3"
  escape_and_expect_status_zero "$(game_window)"
  echo "$3: the game ran from $2 and found its data"
}

# ---- cmake --install ------------------------------------------------------------------------
prefix="$WORK_DIR/prefix"
cmake --install "$BUILD" --prefix "$prefix" >"$WORK_DIR/install.log" 2>&1 || fail "cmake --install failed: $(cat "$WORK_DIR/install.log")"
for f in bin/zolbax bin/zolbax-replay share/zolbax/data/hand.pcx share/zolbax/data/Philosop.xm \
         share/zolbax/data/w1.zub share/applications/zolbax.desktop share/icons/hicolor/128x128/apps/zolbax.png; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/zolbax" ] || fail "the installed game can't be run"
[ -e "$prefix/share/zolbax/data/.forged" ] && fail "the build's stamp file was installed"
echo "installed: $(cd "$prefix" && find . -type f | wc -l) files"

desktop="$prefix/share/applications/zolbax.desktop"
for want in '^Type=Application$' '^Name=Zolbax$' '^Exec=zolbax$' '^Icon=zolbax$' '^Categories=.*Game;'; do
  grep -q "$want" "$desktop" || fail "the desktop entry lacks $want"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
fi
# The icon: a 128 x 128 PNG with an alpha channel (colour type 6).
read -r -a head <<<"$(od -An -tu1 -N 26 "$prefix/share/icons/hicolor/128x128/apps/zolbax.png" | tr "\n" " ")"
[ "${head[1]} ${head[2]} ${head[3]}" = "80 78 71" ] || fail "the icon is not a PNG"
[ "$(( (head[18] << 8) | head[19] ))x$(( (head[22] << 8) | head[23] ))" = "128x128" ] || fail "the icon is not 128 x 128"
[ "${head[25]}" = 6 ] || fail "the icon has no alpha channel"
echo "desktop entry and icon in place"

start_xvfb
mkdir -p "$WORK_DIR/elsewhere"
runs_from "$prefix/bin/zolbax" "$WORK_DIR/elsewhere" installed

# A data/ in the current directory comes first: an empty one has no pictures.
mkdir -p "$WORK_DIR/own/data"
start_game_with "$prefix/bin/zolbax" "$WORK_DIR/own"
wait_for_exit 20
[ "$EXIT_STATUS" = 1 ] || fail "with an empty data/ in the current directory the game ended with $EXIT_STATUS"
grep -q '\.pcx' "$WORK_DIR/game.err" || fail "no message about the missing picture: $(cat "$WORK_DIR/game.err")"
echo "a data/ in the current directory is used first: $(head -n 1 "$WORK_DIR/game.err")"

# ---- cpack -G DEB ---------------------------------------------------------------------------
if ! command -v dpkg-deb >/dev/null; then
  echo "no dpkg-deb: the Debian package is not checked"
  echo "PASS"
  exit 0
fi
(cd "$WORK_DIR" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK_DIR/pkg") >"$WORK_DIR/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -n 20 "$WORK_DIR/cpack.log")"
deb=$(ls "$WORK_DIR"/pkg/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$(basename "$deb"): Depends: $depends"
for want in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libc6 libstdc++6; do
  echo "$depends" | grep -q "$want" || fail "the package does not depend on $want"
done
# Every dependency is a real Debian package (here: one that is installed).
for dep in $(echo "$depends" | tr ',' '\n' | sed 's/(.*//; s/|.*//; s/ //g'); do
  dpkg-query -W "$dep" >/dev/null 2>&1 || fail "unknown dependency: $dep"
done
listing=$(dpkg-deb -c "$deb")
for f in ./usr/bin/zolbax ./usr/share/zolbax/data/hand.pcx ./usr/share/applications/zolbax.desktop \
         ./usr/share/icons/hicolor/128x128/apps/zolbax.png; do
  echo "$listing" | grep -q " $f\$" || fail "the package lacks $f"
done
dpkg-deb -x "$deb" "$WORK_DIR/unpacked"
runs_from "$WORK_DIR/unpacked/usr/bin/zolbax" "$WORK_DIR/elsewhere" packaged
echo "PASS"

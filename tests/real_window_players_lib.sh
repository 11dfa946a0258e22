# Shared by the real-window tests of the player's options (screens, window, sound, recording,
# installing). Source it after xvfb_lib.sh.

# start_game_with BINARY DIR [ARGS...]: runs the game from DIR with ARGS; sound goes to a file
# unless SDL_AUDIODRIVER is set already (set but empty: SDL tries the system's own drivers).
start_game_with() {
  local bin=$1 dir=$2
  shift 2
  (cd "$dir" && game_locale && SDL_AUDIODRIVER="${SDL_AUDIODRIVER-disk}" SDL_DISKAUDIOFILE="${SDL_DISKAUDIOFILE:-$WORK_DIR/audio.raw}" \
     exec "$bin" "$@") >"$WORK_DIR/game.out" 2>"$WORK_DIR/game.err" &
  GAME_PID=$!
}

# picture_rect W H: where a window of W x H shows the 1024 x 768 picture scaled to fit with
# its aspect kept, centred: "X Y WIDTH HEIGHT".
picture_rect() {
  local w=$1 h=$2
  if [ $((w * 768)) -eq $((h * 1024)) ]; then
    echo "0 0 $w $h"
  elif [ $((w * 768)) -gt $((h * 1024)) ]; then
    local pw=$((1024 * h / 768))
    echo "$(((w - pw) / 2)) 0 $pw $h"
  else
    local ph=$((768 * w / 1024))
    echo "0 $(((h - ph) / 2)) $w $ph"
  fi
}

# shot NAME: the X screen as $WORK_DIR/NAME.png; prints its number of colours.
shot() {
  "$XSHOT" "$WORK_DIR/$1.png" | awk '/^colours/ {print $2}'
}

# wait_drawn NAME: waits until the screen shows a picture (many colours), kept as NAME.
wait_drawn() {
  for _ in $(seq 1 100); do
    local c; c=$(shot "$1")
    [ -n "$c" ] && [ "$c" -ge 64 ] && return 0
    sleep 0.2
  done
  fail "the screen was never drawn"
}

# reference_picture NAME: the start screen as the replay tool draws it, as $WORK_DIR/NAME.png.
reference_picture() {
  (cd "$DIR" && printf 'ticks 2\nscreenshot %s\n' "$WORK_DIR/$1.png" | "$REPLAY" - >/dev/null) ||
    fail "the replay tool could not draw the start screen"
}

# game_window: the id of the game's window as it is now (a renderer may replace the first one,
# and Alt+Enter makes a new one).
game_window() {
  local id=""
  for _ in $(seq 1 50); do
    id=$(xdotool search --onlyvisible --name "^Zolbax$" 2>/dev/null | tail -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "the game's window is gone"
}

# window_geometry ID: "X Y W H" of a window.
window_geometry() {
  xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END {print x, y, w, h}'
}

# click_button N: presses and releases a mouse button slowly enough for the game to see both.
click_button() {
  xdotool mousedown "$1"
  sleep 0.15
  xdotool mouseup "$1"
  sleep 0.15
}

# check_title_and_icon ID ICON_HEADER: the window's title is "Zolbax" (both the EWMH and the
# old property), and its icon is the forged one, as the build compiled it in (ICON_HEADER,
# bytes R, G, B, A per pixel), pixel for pixel.
check_title_and_icon() {
  local id=$1 header=$2
  local net_name wm_name
  net_name=$(xprop -id "$id" _NET_WM_NAME) || fail "xprop could not read the window"
  wm_name=$(xprop -id "$id" WM_NAME)
  [ "$net_name" = '_NET_WM_NAME(UTF8_STRING) = "Zolbax"' ] || fail "the window's title: $net_name"
  [ "${wm_name#*= }" = '"Zolbax"' ] || fail "the window's old title: $wm_name"
  [ -f "$header" ] || fail "no icon header at $header"
  # _NET_WM_ICON: width, height, then one ARGB value per pixel; xprop prints them in decimal.
  # (-f: as plain numbers; xprop would otherwise draw the icon as text art)
  xprop -id "$id" -notype -f _NET_WM_ICON 32c ' = $0+\n' _NET_WM_ICON | sed -n '1s/^[^=]*= //p' |
    tr -d ' ' | tr ',' '\n' >"$WORK_DIR/icon.shown"
  awk '/kWindowIconSize =/ { gsub(/;/, "", $5); size = $5 }
       /^  [0-9]/ { for (i = 1; i <= NF; i++) { v = $i; sub(/,/, "", v); b[n++] = v } }
       END {
         print size; print size
         for (i = 0; i < n; i += 4) printf "%.0f\n", ((b[i + 3] * 256 + b[i]) * 256 + b[i + 1]) * 256 + b[i + 2]
       }' "$header" >"$WORK_DIR/icon.forged"
  [ "$(wc -l <"$WORK_DIR/icon.shown")" -gt 2 ] || fail "the window has no icon"
  cmp -s "$WORK_DIR/icon.shown" "$WORK_DIR/icon.forged" ||
    fail "the window's icon is not the forged one (first difference: $(cmp "$WORK_DIR/icon.shown" "$WORK_DIR/icon.forged" 2>&1 | head -1))"
  echo "title \"Zolbax\", icon $(head -1 "$WORK_DIR/icon.forged") x $(head -1 "$WORK_DIR/icon.forged"), the forged one"
}

# keep_shots: with KEEP_SHOTS=DIR set, keeps the screenshots and the recording there.
keep_shots() {
  if [ -n "${KEEP_SHOTS:-}" ]; then
    mkdir -p "$KEEP_SHOTS"
    cp "$WORK_DIR"/*.png "$WORK_DIR"/*.txt "$KEEP_SHOTS"/ 2>/dev/null
  fi
  return 0
}

# goto X Y: moves the hand from where it is (HX, HY, the middle at start) to X, Y.
HX=512 HY=384
goto() {
  move $(($1 - HX)) $(($2 - HY)) 4
  HX=$1 HY=$2
  sleep 0.2
}

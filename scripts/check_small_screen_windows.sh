#!/usr/bin/env bash
# Every window of the real program fits a small screen (1024x600) with the
# frame the window manager (openbox) puts around it: title bar, borders and
# resize handle included. The windows are opened as a user opens them (the
# keyboard in the grid and the menus, the file dialog, buttons found on
# screen by their texts): the print preview, the histograms, the IPTC
# editor, the export window, the multi-photo map, the review window and its
# EXIF viewer, the options, about and update windows, the tethered-capture
# dialog, and the GPX window before and after an analysis. Bounded in time;
# exits 77 (skipped) when xvfb-run, openbox, xdotool, xprop, xwininfo,
# sqlite3, ImageMagick, tesseract or exiftool is missing.
#
#   scripts/check_small_screen_windows.sh [path/to/orvinta]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
start_check "${1:-}" xvfb-run openbox xdotool xprop xwininfo sqlite3 timeout convert import tesseract exiftool

export PHOTOS="$work/photos" PROG="$prog" TRACK="$work/track.gpx"
make_gradient_photos "$PHOTOS" 600x400
# Positions for the multi-photo map.
exiftool -q -overwrite_original -GPSLatitude=40.4168 -GPSLatitudeRef=N -GPSLongitude=3.7038 -GPSLongitudeRef=W \
  "$PHOTOS/a.jpg" "$PHOTOS/b.jpg" || { echo "exiftool failed"; exit 1; }
cat >"$TRACK" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="check" xmlns="http://www.topografix.com/GPX/1/1">
<trk><name>paseo</name><trkseg>
<trkpt lat="40.4168" lon="-3.7038"><ele>650</ele><time>2024-05-17T09:01:00Z</time></trkpt>
<trkpt lat="40.4176" lon="-3.7046"><ele>654</ele><time>2024-05-17T09:02:00Z</time></trkpt>
</trkseg></trk></gpx>
GPX
export ORVINTA_MAPS_OFFLINE=1 ORV_SCREEN=1024x600x24

on_display 240 '
  fail() { echo "$1"; import -window root "$TMPDIR/screen.png" 2>/dev/null; cat "$TMPDIR/orvinta.log"; exit 1; }
  start_program_under_window_manager "$PROG" "$PHOTOS" 3
  read -r screen_w screen_h < <(xwininfo -root | awk "/^  Width:/{w=\$2} /^  Height:/{h=\$2} END{print w, h}")
  hex() { printf "0x%x" "$1"; }

  # A visible window of the program whose title matches PATTERN, up to 20 s.
  wait_window() {
    local win
    for _ in $(seq 100); do
      win="$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n 1)"
      [ -n "$win" ] && { echo "$win"; return 0; }
      sleep 0.2
    done
    return 1
  }
  wait_gone() {
    for _ in $(seq 50); do
      [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null)" ] && return 0
      sleep 0.2
    done
    return 1
  }
  # The frame of window WIN (borders and title bar included): x y width height.
  frame() {
    local x y w h l r t b
    read -r x y w h < <(xwininfo -id "$1" | awk "/Absolute upper-left X:/{x=\$NF} /Absolute upper-left Y:/{y=\$NF}
                                              /^  Width:/{w=\$2} /^  Height:/{h=\$2} END{print x, y, w, h}")
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed "s/.*= //; s/,//g")
    echo "$((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))"
  }
  # The window titled PATTERN, once it is framed and settled, lies inside the screen.
  inside() { # PATTERN NAME
    local win fx fy fw fh
    win="$(wait_window "$1")" || fail "$2 did not open"
    sleep 1.5 # framed by the window manager, and fitted by the program
    read -r fx fy fw fh < <(frame "$win")
    if [ "$fx" -lt 0 ] || [ "$fy" -lt 0 ] || [ $((fx + fw)) -gt "$screen_w" ] || [ $((fy + fh)) -gt "$screen_h" ]; then
      fail "$2: its frame ${fw}x${fh}+${fx}+${fy} reaches past the ${screen_w}x${screen_h} screen"
    fi
    echo "ok: $2, frame ${fw}x${fh}+${fx}+${fy}"
    shown="$win"
  }
  close_with_escape() { # PATTERN
    timeout 2 xdotool windowfocus --sync "$shown" 2>/dev/null || true
    xdotool key Escape
    wait_gone "$1" || fail "Escape did not close [$1]"
    sleep 0.3
  }
  grid_key() { # KEY...
    timeout 2 xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key "$@"
  }
  # The grid pop-up (the keyboard menu key), then its entry N from the top.
  popup() {
    grid_key Menu
    sleep 0.5
    for _ in $(seq "$1"); do xdotool key Down; done
  }
  # Menu N of the main menu (0: Archivo), then K steps down: opened by the
  # mouse (Archivo) nothing is chosen yet and the first step chooses its
  # first entry; reached with Right, its first entry is chosen already.
  menu() {
    xdotool mousemove --window "$main" 20 8 click 1
    sleep 0.4
    for _ in $(seq "$1"); do xdotool key Right; done
    sleep 0.3
    for _ in $(seq "$2"); do xdotool key Down; done
    xdotool key Return
  }
  # Clicks the word WORD of window WIN, found by its text (light on dark).
  click_word() { # WIN WORD
    local at
    import -window "$1" -negate -resize 200% "$TMPDIR/win.png" 2>/dev/null
    at="$(OMP_THREAD_LIMIT=1 tesseract "$TMPDIR/win.png" - --psm 11 tsv 2>/dev/null |
      awk -F "\t" -v w="$2" "\$12 == w { printf \"%d %d\n\", (\$7 + \$9 / 2) / 2, (\$8 + \$10 / 2) / 2; exit }")"
    [ -n "$at" ] || fail "no \"$2\" on screen"
    xdotool mousemove --window "$1" $at click 1
  }

  sleep 1
  grid_key ctrl+p
  inside "^Previsualizar impresión" "the print preview"
  close_with_escape "^Previsualizar impresión"

  grid_key ctrl+h
  inside "^Histograma\$" "the histogram window"
  close_with_escape "^Histograma\$"

  popup 3; xdotool key Return
  inside "^Edición de metadatos\$" "the IPTC editor"
  close_with_escape "^Edición de metadatos\$"

  popup 5; xdotool key Return
  inside "^Exportar imágenes\$" "the export window"
  close_with_escape "^Exportar imágenes\$"

  grid_key ctrl+a
  popup 7; xdotool key Right; sleep 0.3; xdotool key Return
  inside "^GPS Multi Info\$" "the multi-photo map"
  close_with_escape "^GPS Multi Info\$"

  grid_key Return
  inside "^Orvinta - Vision\$" "the review window"
  review="$shown"
  click_word "$review" EXIF
  inside "^EXIF\$" "the EXIF viewer"
  close_with_escape "^EXIF\$"
  shown="$review"
  close_with_escape "^Orvinta - Vision\$"

  menu 3 0
  inside "^Opciones de interfaz\$" "the options window"
  close_with_escape "^Opciones de interfaz\$"

  menu 4 1
  inside "^Acerca de" "the about window"
  close_with_escape "^Acerca de"

  menu 4 0
  inside "^Actualizador\$" "the update window"
  close_with_escape "^Actualizador\$"

  menu 0 6
  inside "^Captura conectada al equipo\$" "the tethered-capture dialog"
  close_with_escape "^Captura conectada al equipo\$"

  menu 0 5
  picker="$(wait_window "^Abrir\$")" || fail "Importar fichero GPX did not open the file dialog"
  timeout 2 xdotool windowfocus --sync "$picker" 2>/dev/null || true
  xdotool type --delay 10 "$TRACK"
  xdotool key Return
  inside "^GPX \\(GPS Exchange Format\\)" "the GPX window"
  gpx="$shown"
  sleep 2 # the track read, the photos listed
  click_word "$gpx" Analizar
  sleep 3
  inside "^GPX \\(GPS Exchange Format\\)" "the GPX window after an analysis"
  echo "every window fits the 1024x600 screen with its frame"
'
exit_status $?

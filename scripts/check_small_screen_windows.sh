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
write_gpx_track "$TRACK"
export ORVINTA_MAPS_OFFLINE=1 ORV_SCREEN=1024x600x24

on_display 240 '
  start_program_under_window_manager "$PROG" "$PHOTOS" 3
  read -r screen_w screen_h < <(screen_size)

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

  open_gpx_track "$TRACK"
  inside "^GPX \\(GPS Exchange Format\\)" "the GPX window"
  gpx="$shown"
  sleep 2 # the track read, the photos listed
  click_word "$gpx" Analizar
  sleep 3
  inside "^GPX \\(GPS Exchange Format\\)" "the GPX window after an analysis"
  echo "every window fits the 1024x600 screen with its frame"
'
exit_status $?

#!/usr/bin/env bash
# Runs a Windows program under Wine on a virtual X display of its own: on_display.sh PROGRAM
# PICTURES. The Wine prefix sits beside the pictures and draws window frames itself, so the
# pictures show them without a window manager.
set -euo pipefail
program=$1
pictures=$2
mkdir -p "$pictures"
export WINEPREFIX
WINEPREFIX="$(dirname "$pictures")/gui-prefix"
export WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/.configured" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  # The caption buttons' glyphs.
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  wineserver -w
  touch "$WINEPREFIX/.configured"
fi
# The system's dialog font itself (Tahoma, Wine's own): with a stand-in for it Wine draws
# Cyrillic wider than it measures, and texts measured to fit come out clipped.
for font in tahoma.ttf tahomabd.ttf; do
  cp -n "/usr/share/wine/fonts/$font" "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
done
cd "$(dirname "$program")"
exec xvfb-run -a -s "-screen 0 1280x1024x24" wine "$program" "$pictures"

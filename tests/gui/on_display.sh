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
# Without it the size checks would pass on a font that is not the one they judge: no run.
for font in tahoma.ttf tahomabd.ttf; do
  if [ ! -f "/usr/share/wine/fonts/$font" ]; then
    echo "on_display.sh: /usr/share/wine/fonts/$font is missing (Debian fonts-wine)" >&2
    exit 1
  fi
  [ -f "$WINEPREFIX/drive_c/windows/Fonts/$font" ] ||
    cp "/usr/share/wine/fonts/$font" "$WINEPREFIX/drive_c/windows/Fonts/"
done
cd "$(dirname "$program")"
exec xvfb-run -a -s "-screen 0 1280x1024x24" wine "$program" "$pictures"

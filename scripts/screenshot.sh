#!/usr/bin/env bash
# Makes packaging/screenshots/main-window.png, the screenshot of the README
# and the AppStream metadata: the window in its light default look after a
# real run over a small demo directory, on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."

RENAMER_EXTRA_PACKAGES="xvfb xauth ${RENAMER_EXTRA_PACKAGES:-}" scripts/setup.sh
cmake --build build --target window_screenshot

# A fixed place, so that the path the window shows reads well and the
# screenshot comes out the same each time; mkdir fails if it is taken.
root=/tmp/kolvendar-demo
mkdir -m 700 "$root"
trap 'rm -rf "$root"' EXIT
demo="$root/Muzyka/Składanka"
mkdir -p "$demo"
for name in "087 [Zespół Testowy] Pierwsza piosenka.mp3" \
            "088 [Kapela Wiślana] Łąki i pola.mp3" \
            "089 [Chór Żurawie] Świt nad jeziorem.mp3"; do
  : >"$demo/$name"
done

mkdir -p packaging/screenshots
mkdir -m 700 "$root/runtime"
# A desktop's theme would change the look; the screenshot shows Qt's own.
env -u QT_STYLE_OVERRIDE XDG_RUNTIME_DIR="$root/runtime" LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1024x768x24" \
  build/window_screenshot "$demo" packaging/screenshots/main-window.png
echo "wrote packaging/screenshots/main-window.png"

#!/usr/bin/env bash
# Takes the README's screenshots again into docs/screenshots/: a release build with the screenshot driver
# (build/screenshots), a fresh sample, a private X display (Xvfb) and private settings, the driver in
# English and in German, then the help reader's window. Needs xvfb, imagemagick (import),
# xdotool, optionally openbox (window frames), pngquant and optipng; none of them is a build package.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in Xvfb import xdotool; do
  command -v "$tool" >/dev/null || { echo "take_screenshots: $tool is missing (apt-get install xvfb imagemagick xdotool)" >&2; exit 1; }
done

build=$PWD/build/screenshots
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF -DTOLVANE_SCREENSHOTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

work=$(mktemp -d /tmp/tolvane.XXXXXX)
xvfb_pid=""
wm_pid=""
reader_pid=""
cleanup() {
  [ -n "$reader_pid" ] && kill "$reader_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Nothing of the user's own settings, help registration or desktop is read or written.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
export LANG=en_US.UTF-8 QT_QPA_PLATFORM=xcb
unset LC_ALL LC_MESSAGES

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1100x800x24 -nolisten tcp &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
fi

"$build/bin/velmorhelp" --register
out="$work/shots"
mkdir -p "$out"
# Each language on a fresh sample, which the driver lets another program change.
for set in full german; do
  rm -rf "$work/licences"
  examples/make_sample.sh "$build/bin/lcftool" examples/sample.json "$work/licences" >/dev/null
  lang=-l1033
  [ "$set" = german ] && lang=-l1031
  # Started in the sample's folder, where the add-infobase dialog then opens.
  (cd "$work/licences" && SHOTS_DIR="$out" SHOTS_SET=$set "$build/bin/tolvane_screenshots" "$lang" sample.lcf)
done

# The reader that F1 started keeps running after the program; its window is taken, then it ends.
window=$(xdotool search --sync --onlyvisible --name "Velmor Help" | head -n1)
reader_pid=$(xdotool getwindowpid "$window" || true)
import -window "$window" "$out/help-reader.png"

# Fewer colours where it shows no difference, then the smallest lossless file.
mkdir -p docs/screenshots
rm -f docs/screenshots/*.png
for picture in "$out"/*.png; do
  if command -v pngquant >/dev/null; then
    pngquant --force --skip-if-larger --quality 70-95 --output "$picture" -- "$picture" || true
  fi
  if command -v optipng >/dev/null; then
    optipng -quiet -o2 "$picture"
  fi
  cp "$picture" docs/screenshots/
done
echo "take_screenshots: the pictures are in docs/screenshots/"

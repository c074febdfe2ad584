#!/usr/bin/env bash
# Reads tolvane with Orca, Debian's screen reader, as a blind administrator meets it, and prints what Orca
# says at each key: a private X display (Xvfb with openbox), a D-Bus session with the accessibility bus, Orca
# with settings of its own (speech output only logged, no speech server), a fresh sample, and a walk through
# the windows by keys. Usage: scripts/screen_reader_check.sh [1033|1031] [build folder, default build/release]
# [walk]: a walk is a file of steps (scripts/screen_reader_walks/) read in place of the walk through every window.
# Needs orca, xvfb, openbox, xdotool, dbus-x11 and at-spi2-core (apt-get install orca xvfb openbox xdotool
# dbus-x11 at-spi2-core); none of them is a build package. Orca is never started with --replace.
set -euo pipefail
cd "$(dirname "$0")/.."
locale_id=${1:-1033}
build=$(realpath "${2:-build/release}")
walk=${3:+$(realpath "$3")}
for tool in Xvfb openbox xdotool dbus-launch orca; do
  command -v "$tool" >/dev/null || { echo "screen_reader_check: $tool is missing" >&2; exit 1; }
done
[ -x "$build/bin/tolvane" ] || { echo "screen_reader_check: no $build/bin/tolvane (run ./run or give a build)" >&2; exit 1; }

work=$(mktemp -d /tmp/tolvane-orca.XXXXXX)
pids=()
cleanup() {
  # SCREEN_READER_KEEP=FILE keeps Orca's whole log (what it was told, and why it said what it said).
  [ -z "${SCREEN_READER_KEEP:-}" ] || cp "$work/orca.log" "$SCREEN_READER_KEEP" 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  # A program that ends meanwhile may still write its settings there: once more after a moment.
  rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }
}
trap cleanup EXIT

export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 ASAN_OPTIONS=detect_leaks=0
unset DISPLAY
# A display of its own: several checks may run at once (as several users), and keys sent to a display another
# check uses would go to that check's windows. Xvfb refuses a display that is in use; the next is tried.
for n in $(shuf -i 200-299); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 30); do
    if [ -e "/tmp/.X11-unix/X$n" ] || ! kill -0 "$xvfb" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
    pids+=("$xvfb")
    export DISPLAY=":$n"
    break
  fi
done
[ -n "${DISPLAY:-}" ] && [ "${DISPLAY#:}" -ge 200 ] 2>/dev/null || { echo "screen_reader_check: no free display" >&2; exit 1; }
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
openbox >/dev/null 2>&1 &
pids+=($!)
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
sleep 1

# Orca writes its log in blocks: a copy of its starter opens the log line-buffered. Speech is left off, so
# what Orca would say goes only to the log and no speech server starts. Orca refuses to start while another
# Orca of the same user runs (and is never replaced here): the check waits for one that is ending.
sed "s/open(args.debug_file, 'w')/open(args.debug_file, 'w', buffering=1)/" "$(command -v orca)" > "$work/orca"
chmod +x "$work/orca"
log="$work/orca.log"
for _ in $(seq 20); do pgrep -u "$(id -u)" -x orca >/dev/null || break; sleep 0.5; done
"$work/orca" --disable speech --debug-file="$log" >"$work/orca.out" 2>&1 &
orca_pid=$!
pids+=("$orca_pid")
sleep 6
kill -0 "$orca_pid" 2>/dev/null || { echo "screen_reader_check: Orca did not start: $(tail -2 "$work/orca.out")" >&2; exit 1; }

mkdir -p "$work/sample"
cp "$build"/examples/*.lcf "$build"/examples/*.nfo "$work/sample/"
"$build/bin/velmorhelp" --register >/dev/null 2>&1 || true
"$build/bin/tolvane" -l"$locale_id" "$work/sample/sample.lcf" >/dev/null 2>&1 &
pids+=($!)
sleep 8

# One step: the keys pressed (xdotool names; "type:TEXT" types), then what Orca said meanwhile.
step() {
  local said
  for key in "$@"; do
    local before
    before=$(grep -ac "" "$log")
    case $key in
      sleep:*) sleep "${key#sleep:}" ;;
      type:*) xdotool type --delay 150 "${key#type:}" ;;
      *) xdotool key "$key" ;;
    esac
    [[ $key == sleep:* ]] || sleep 1.4
    # An utterance of several lines (a message box's text) goes on in the log's next lines.
    said=$(tail -n +"$((before + 1))" "$log" | awk '/SPEECH OUTPUT: /{on=1; sub(/.*SPEECH OUTPUT: /, "")}
      on{sub(/^ +/, ""); printf "%s ", $0} /established|voice acss/{on=0}' | sed -e "s/{'established[^}]*}//g" \
      -e "s/ voice acss[^ ]*//g" -e 's/  */ /g' || true)
    printf '  %-22s %s\n' "[$key]" "$said"
  done
}
# Orca's read-the-status-bar command: the Orca key (Insert) with Enter of the number pad, twice in a row.
status_bar() {
  local before
  before=$(grep -ac "" "$log")
  xdotool key --delay 120 Insert+KP_Enter Insert+KP_Enter
  sleep 1.5
  printf '  %-22s %s\n' "[status bar]" "$(tail -n +"$((before + 1))" "$log" | grep -a "SPEECH OUTPUT" |
    sed -e "s/.*SPEECH OUTPUT: //" -e "s/{'established.*//" | tr '\n' ' ')"
}
# Each window starts after the last one has settled.
window() {
  sleep 2
  echo "== $1"
}

# The menus' and buttons' mnemonics of the language.
if [ "$locale_id" = 1031 ]; then
  file=d edit_licence=b settings=e report=r add_user=e no=n notes=m edit=b changes=d discard=v
else
  file=f edit_licence=e settings=s report=r add_user=u no=n notes=o edit=e changes=h discard=d
fi

echo "== opening (English is 1033, German 1031: $locale_id)"
grep -a "SPEECH OUTPUT" "$log" | tail -4 | sed -e "s/.*SPEECH OUTPUT: /  /" -e "s/{'established.*//"
if [ -n "$walk" ]; then
  # shellcheck source=/dev/null
  . "$walk"
  exit 0
fi
window "tree: rows, opening and closing, modes, the tabs"
step Down Down Right Down Left Left plus minus asterisk Home control+Next control+Next control+Prior control+Prior \
  Tab Tab
window "tree: selection"
step Down Down shift+Down shift+Down control+Up
window "toolbar: F6 from the tree, the arrows along it, Esc back; the status bar"
step Home F6 Right Right End Escape shift+F6 F6
status_bar
window "login dialog, level 1 (the level is told), the status bar"
step control+l Down Tab type:admin-demo Return
status_bar
window "licence editor at level 1: one round of Tab, a change, the close question"
step Home Down alt+l "$edit_licence" Tab Tab Tab Tab Tab Tab type:x control+F4 Tab Tab Escape alt+"$notes" alt+b \
  Escape Escape control+F4 alt+"$no"
window "settings view"
step alt+"$file" "$settings" Tab Tab control+F4
window "find"
step control+f Tab Tab Tab Tab Escape
window "report"
step alt+"$file" "$report" Tab Tab Tab Escape
window "add user"
step Home Down alt+l "$add_user" Tab Tab Tab Escape
window "add infobases and the infobase password"
step alt+l i type:"$work/sample/personnel.nfo" Return Tab Tab Tab Escape
window "context menu"
step shift+F10 Down Down Escape Menu Down Escape
window "notice bar: another program saves the file, the bar is read as it shows, F6 and Tab reach its button"
printf 'admin-demo\n' | "$build/bin/lcftool" attach "$work/sample/sample.lcf" --licence "Accounting 2026" \
  --user "Ola Nordmann" >/dev/null 2>&1 || echo "  (lcftool attach failed)"
step sleep:3 F6 F6 Escape Tab Tab Tab
window "message boxes: a refused paste (a licence on a licence), the delete question"
step Home Down Down control+c Down control+v Escape Home Down Down Right Down Delete Tab Escape
window "a change (a user detached), Edit > Changes, File > Discard Changes"
step Home Down Down Right Down Down Delete Return alt+"$edit" "$changes" Tab Tab Escape alt+"$file" "$discard" Tab \
  Escape
window "help reader"
step F1 Tab Tab Tab alt+F4

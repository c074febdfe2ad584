#!/usr/bin/env bash
# Builds the Debian package from a release build of its own and checks it as a user would get it: the
# files it lists, its desktop entry and metainfo, the icon a software centre takes, lintian (no errors or
# warnings, and every override in package/debian/tolvane.lintian-overrides used), an install with
# cmake --install into a temporary prefix without the build tree, and the unpacked program answering
# --help and --version and doing /register and /unregister without a display, and starting offscreen on
# the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/tolvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tolvane_*.deb)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

# Starts a program offscreen on the sample; true when, a few seconds later, it runs and holds the file open.
opens_sample() {
  QT_QPA_PLATFORM=offscreen HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" \
    XDG_DATA_HOME="$tmp/home/.local/share" "$1" "$tmp/sample.lcf" >"$tmp/program.log" 2>&1 &
  local pid=$! held=1
  for _ in $(seq 1 40); do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || break
    if ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "$tmp/sample.lcf"; then held=0; break; fi
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ $held -eq 0 ] || cat "$tmp/program.log" >&2
  return $held
}

dpkg-deb -x "$deb" "$tmp/root"
for f in usr/bin/tolvane usr/bin/lcftool \
         usr/lib/tolvane/tolvane usr/lib/tolvane/lcftool usr/lib/tolvane/QvrENU4.dll usr/lib/tolvane/QvrDEU4.dll \
         usr/lib/tolvane/librightsstore.so usr/lib/tolvane/libnetuser.so usr/lib/tolvane/libtolvane-print.so \
         usr/lib/tolvane/velmorhelp usr/lib/tolvane/Help.NFL \
         usr/share/applications/tolvane.desktop usr/share/mime/packages/tolvane.xml \
         usr/share/metainfo/org.velmor.Tolvane.metainfo.xml \
         usr/share/icons/hicolor/16x16/apps/tolvane.png usr/share/icons/hicolor/48x48/apps/tolvane.png \
         usr/share/icons/hicolor/256x256/apps/tolvane.png usr/share/icons/hicolor/scalable/apps/tolvane.svg \
         usr/share/icons/hicolor/48x48/mimetypes/application-x-tolvane.licencecontrolfile.png \
         usr/share/icons/hicolor/256x256/mimetypes/application-x-tolvane.licencecontrolfile.png \
         usr/share/icons/hicolor/scalable/mimetypes/application-x-tolvane.licencecontrolfile.svg \
         usr/share/man/man1/tolvane.1.gz usr/share/man/man1/lcftool.1.gz \
         usr/share/bash-completion/completions/lcftool usr/share/doc/tolvane/copyright \
         usr/share/doc/tolvane/examples/sample.lcf usr/share/doc/tolvane/examples/sample.json \
         etc/xdg/Velmor/classes.ini; do
  [ -e "$tmp/root/$f" ] || fail "the package lacks $f"
done
# Help is public: the help infobase is readable by every user.
[ "$(stat -c %a "$tmp/root/usr/lib/tolvane/Help.NFL")" = 644 ] || fail "the help infobase is not mode 0644"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libsqlite3 libsodium qt6-qpa-plugins qt6-translations-l10n shared-mime-info desktop-file-utils; do
  [[ $depends == *"$d"* ]] || fail "the package does not depend on $d: $depends"
done
# Help works for every user from the first start: the system's registration names the installed reader.
grep -qxF '@="/usr/lib/tolvane/velmorhelp"' "$tmp/root/etc/xdg/Velmor/classes.ini" ||
  fail "the system's registration does not name the installed reader"
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)" = /etc/xdg/Velmor/classes.ini ] ||
  fail "the system's registration is not a configuration file of the package"
# The libraries are private (run path): no maintainer script calls ldconfig, and none is needed.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
for script in postinst postrm preinst prerm; do
  if grep -qx "./$script" <<<"$control"; then fail "the package has a $script script"; fi
done
# The sample's content file makes the sample again with the packaged lcftool.
mkdir "$tmp/sample-again"
cp "$tmp/root/usr/share/doc/tolvane/examples/"*.{json,nfo} "$tmp/sample-again/"
printf 'admin-demo\nusers-demo\n' | "$tmp/root/usr/bin/lcftool" create "$tmp/sample-again/again.lcf" >/dev/null
printf 'admin-demo\n' | "$tmp/root/usr/bin/lcftool" populate "$tmp/sample-again/again.lcf" \
  "$tmp/sample-again/sample.json" >/dev/null || fail "the documented content file does not populate"
# Path lines included: the packaged sample's licences include the installed infobase files, where the copy's
# include the copied ones.
examples=/usr/share/doc/tolvane/examples
"$tmp/root/usr/bin/lcftool" dump "$tmp/root$examples/sample.lcf" >"$tmp/sample.dump"
cmp <("$tmp/root/usr/bin/lcftool" dump "$tmp/sample-again/again.lcf" | sed "s|\"$tmp/sample-again/|\"$examples/|") \
    "$tmp/sample.dump" >/dev/null || fail "the documented sample is not what its content file makes"
# True when the dump names infobase paths and every one is a .nfo file of the folder.
paths_under() {
  grep -q '"path"' "$1" && ! grep '"path"' "$1" | grep -qv "\"path\": \"$2/[a-z]*\.nfo\""
}
paths_under "$tmp/sample.dump" "$examples" ||
  fail "the packaged sample includes infobase files outside $examples: $(grep '"path"' "$tmp/sample.dump" | sort -u)"
for f in "$tmp/root$examples/"*.nfo "$tmp/root$examples/sample.lcf"; do
  [ "$(stat -c %a "$f")" = 644 ] || fail "$f is not mode 0644"
done
desktop-file-validate "$tmp/root/usr/share/applications/tolvane.desktop"
appstreamcli validate --no-net "$tmp/root/usr/share/metainfo/org.velmor.Tolvane.metainfo.xml" >/dev/null ||
  fail "the metainfo does not validate"
# A software centre lists the program only with an icon of at least 64 pixels that it can find.
appstreamcli compose --no-net --print-report=full --origin=tolvane --result-root="$tmp/compose" "$tmp/root" \
  >"$tmp/compose.log" 2>&1 || { cat "$tmp/compose.log" >&2; fail "appstreamcli compose refuses the package"; }
if grep -q "icon-not-found" "$tmp/compose.log"; then cat "$tmp/compose.log" >&2; fail "no icon for software centres"; fi
if command -v lintian >/dev/null; then
  lintian --display-info --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 ||
    { cat "$tmp/lintian.log" >&2; fail "lintian reports errors or warnings"; }
  if grep -E "unused-override|mismatched-override" "$tmp/lintian.log" >&2; then fail "an override is not needed"; fi
else
  fail "lintian is not installed"
fi

# The unpacked program, far from the build tree, opens the sample file offscreen.
cp "$tmp/root$examples/sample.lcf" "$tmp/sample.lcf"
timeout 60 "$tmp/root/usr/bin/lcftool" dump "$tmp/sample.lcf" >/dev/null || fail "the unpacked lcftool does not run"
# --help and --version answer in a terminal without a display, and open no window.
for program in tolvane lcftool; do
  for switch in --help --version; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$tmp/root/usr/bin/$program" $switch) ||
      fail "$program $switch does not exit with status 0"
    case "$switch:$out" in
      --help:Usage:*"$program "*|--version:"$program "4.*) ;;
      *) fail "$program $switch prints: $out" ;;
    esac
  done
done
opens_sample "$tmp/root/usr/bin/tolvane" || fail "the unpacked program did not open the sample"

# /register and /unregister, which ./run and the manual page name, work from a terminal without a display.
reg="$tmp/register-home"
register() {
  local status
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$reg" XDG_CONFIG_HOME="$reg/config" \
    XDG_DATA_HOME="$reg/data" XDG_DATA_DIRS="$reg/no-system-data" XDG_RUNTIME_DIR="$tmp" \
    timeout 30 "$tmp/root/usr/bin/tolvane" "$1" >"$tmp/register.log" 2>&1 && status=0 || status=$?
  [ $status -lt 124 ] || { cat "$tmp/register.log" >&2; fail "tolvane $1 ended with status $status"; }
}
register /register
[ -f "$reg/data/applications/tolvane.desktop" ] || fail "tolvane /register wrote no desktop entry"
register /unregister
[ ! -e "$reg/data/applications/tolvane.desktop" ] || fail "tolvane /unregister left the desktop entry"

# The tests' lowered password cost exists only in builds with the tests: the packaged store makes full-cost
# verifiers whatever the environment asks, and refuses a file that the test build made at the lowered cost.
test_lcftool=${TOLVANE_TEST_BUILD:-build/test}/bin/lcftool
[ -x "$test_lcftool" ] || fail "no test build's lcftool at $test_lcftool (./test builds it first)"
cheap="$tmp/lowered.lcf" full="$tmp/full.lcf"
printf 'admin-demo\nusers-demo\n' | ASAN_OPTIONS=detect_leaks=0 TOLVANE_TEST_HASH_COST=minimal "$test_lcftool" \
  create "$cheap" >/dev/null || fail "the test build's lcftool does not create a file at the lowered cost"
printf 'admin-demo\nusers-demo\n' | TOLVANE_TEST_HASH_COST=minimal "$tmp/root/usr/bin/lcftool" create "$full" \
  >/dev/null || fail "the unpacked lcftool does not create a file"
grep -aq 'argon2id$v=19$m=8,t=1,' "$cheap" || fail "the test build did not lower the cost"
grep -aq 'argon2id$v=19$m=65536,t=2,' "$full" || fail "the packaged store lowered its cost for the environment"
if printf 'admin-demo\n' | TOLVANE_TEST_HASH_COST=minimal "$tmp/root/usr/bin/lcftool" populate "$cheap" \
     "$tmp/sample-again/sample.json" >"$tmp/lowered.log" 2>&1; then
  fail "the packaged store took a verifier at the tests' lowered cost"
fi
grep -q "another hashing cost" "$tmp/lowered.log" || { cat "$tmp/lowered.log" >&2; fail "the refusal does not say why"; }

# cmake --install into a temporary prefix, then the build tree out of reach: the installed tree runs alone.
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
# There the sample includes the infobase files installed beside it.
"$tmp/prefix/bin/lcftool" dump "$tmp/prefix/share/doc/tolvane/examples/sample.lcf" >"$tmp/prefix.dump"
paths_under "$tmp/prefix.dump" "$tmp/prefix/share/doc/tolvane/examples" ||
  fail "the sample installed under $tmp/prefix does not include the infobase files beside it"
mv "$build" "$build.away"
status=0
QT_QPA_PLATFORM=offscreen "$tmp/prefix/bin/lcftool" report "$tmp/sample.lcf" --by user --format csv >/dev/null || status=1
opens_sample "$tmp/prefix/bin/tolvane" || status=1
mv "$build.away" "$build"
[ $status -eq 0 ] || fail "the installed tree does not run without the build tree"
echo "check_package: $(basename "$deb") is sound"

# Sourced by ./run and ./test: installs the Debian packages the build and the tests use when they are missing.
TOLVANE_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  # Qt 6 Widgets with moc, and the translations of Qt's own texts (buttons, edit menus) for German.
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  # The build draws the scalable icons with Qt's SVG writer.
  qt6-svg-dev
  libsqlite3-dev libsodium-dev nlohmann-json3-dev
  # ICU: the collation of the user's locale for sorted trees and lists.
  libicu-dev
  googletest libgtest-dev libgmock-dev
  # ./test checks every C++ file against the repository's format with it.
  clang-format-14
  # The session-end tests kill a display under the program: a real X server of their own.
  xvfb
  # A font for the windows, on a display and on the tests' offscreen platform.
  fonts-dejavu-core
  # ./test builds the Debian package and checks it with these.
  dpkg-dev file desktop-file-utils appstream lintian
  # ... and with the software centres' metadata composer, which must find the program's icon.
  appstream-compose
)

tolvane_install_deps() {
  local missing=()
  for p in "${TOLVANE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install ${missing[*]}"
    exit 1
  fi
}

#!/usr/bin/env bash
# Installs the Debian packages Tessely needs, skipping those already present.
# Sourced by the other scripts; pass extra package names to tessely_install_deps.
set -euo pipefail

TESSELY_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev
    libcurl4-openssl-dev ca-certificates
    # Tests serve pages from 127.0.0.1, HTTPS included, with a certificate made by openssl.
    libcpp-httplib-dev libssl-dev openssl
    # The application: Qt widgets and web view, the platform plugins (offscreen for tests,
    # xcb for a desktop), a font for pages, and Xvfb with ImageMagick for screenshots.
    qt6-base-dev qt6-webengine-dev libqt6webenginecore6-bin qt6-qpa-plugins libgl-dev
    fonts-dejavu-core xvfb xauth imagemagick xdg-utils
    # A dictionary for the editor's spell checking (other languages: hunspell-de-de, ...).
    hunspell-en-us
    # The global hot key grabs its key from the X server (Xlib and xcb headers).
    libx11-dev libxcb1-dev
    # Docking's test needs a window manager, xprop and xrandr.
    openbox x11-utils x11-xserver-utils xdotool
    # scripts/check-format holds the sources to .clang-format.
    clang-format)

tessely_install_deps() {
    local wanted=("${TESSELY_BUILD_PACKAGES[@]}" "$@") missing=() pkg
    for pkg in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures and builds into build/ at the repository root.
tessely_build() {
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    local extra=()
    if [ "${CI:-}" = "true" ]; then extra+=(-DTESSELY_WERROR=ON); fi
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" "$@"
    cmake --build "$root/build" --parallel "$(nproc)"
}

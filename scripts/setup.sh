#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, once: nothing is fetched when it is
# all there already. Run as root (or with sudo available).
#
#   setup.sh           install what is missing
#   setup.sh --check   install nothing: name what is missing and exit 1 if anything is
set -euo pipefail
check_only=0
[ "${1:-}" = "--check" ] && check_only=1

# The fonts give the window's shipped languages their glyphs under Wine: Korean, Japanese and
# Chinese.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev clang-format clang-tidy
          libgtest-dev libgmock-dev googletest libbenchmark-dev libssl-dev libcli11-dev
          libsystemd-dev pkg-config dbus-daemon man-db
          g++-mingw-w64-i686 wine wine32:i386 xvfb xauth imagemagick python3 xxd osslsigncode
          locales fonts-nanum fonts-ipafont-gothic fonts-wqy-microhei)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done

korean_locale=1
locale -a 2>/dev/null | grep -qix 'ko_KR.utf-\?8' || korean_locale=0

if [ "$check_only" = 1 ]; then
  [ ${#missing[@]} -eq 0 ] || echo "setup: missing packages: ${missing[*]}" >&2
  [ "$korean_locale" = 1 ] || echo "setup: missing the locale ko_KR.UTF-8" >&2
  if [ ${#missing[@]} -gt 0 ] || [ "$korean_locale" = 0 ]; then
    echo "setup: run 'bash scripts/setup.sh' (as root) to install them" >&2
    exit 1
  fi
  exit 0
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
fi

# The window's tests also run in a Korean locale: LANG=ko_KR.UTF-8 gives Wine the ANSI code
# page 949, and fonts-nanum (in the list above) the Hangul glyphs.
if [ "$korean_locale" = 0 ]; then
  if ! grep -qx 'ko_KR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ko_KR.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen
fi

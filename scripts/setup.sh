#!/usr/bin/env bash
# Installs everything Varnel's build, tests and runs need on a Debian 12 machine.
# Idempotent: each step checks whether it is already done. Run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/env.sh

packages=(
  cmake make g++ ninja-build pkg-config python3
  googletest libgtest-dev libbenchmark-dev libjpeg62-turbo-dev
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 nasm
  wine wine32 wine64 xvfb xdotool x11-utils imagemagick fonts-wqy-zenhei fonts-dejavu-core
  fonts-wine locales time bc debian-archive-keyring ca-certificates
)

log() { printf 'setup: %s\n' "$*"; }

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    local name=$p
    [[ $p == wine32 ]] && name=wine32:i386
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' || missing+=("$name")
  done
  [[ ${#missing[@]} -eq 0 ]] && return
  log "installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# libjpeg-turbo, cross-built for MinGW from Debian's source package into build/deps.
build_libjpeg() {
  local prefix=$VARNEL_JPEG_PREFIX
  [[ -f $prefix/lib/libjpeg.a && -f $prefix/include/jpeglib.h ]] && return
  log "cross-building libjpeg-turbo"
  local work=$root/build/deps/libjpeg-src
  rm -rf "$work"; mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" > "$work/sources.list"
  local opts=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache")
  apt-get "${opts[@]}" update -q
  (cd "$work" && apt-get "${opts[@]}" source --download-only libjpeg-turbo)
  local tarball
  tarball=$(ls "$work"/libjpeg-turbo_*.orig.tar.gz | head -n1)
  # apt-get verified the files against the signed .dsc; check the tarball once more.
  local want
  want=$(awk '/^Checksums-Sha256:/{f=1;next} /^[^ ]/{f=0} f && $3 ~ /orig.tar.gz$/ {print $1}' "$work"/*.dsc)
  echo "$want  $tarball" | sha256sum -c --quiet -
  mkdir -p "$work/src"
  tar -xzf "$tarball" -C "$work/src" --strip-components=1
  cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=ON -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$work/build" >/dev/null
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
}

make_locale() {
  [[ -d $LOCPATH/zh_CN.UTF-8 ]] && return
  log "generating the zh_CN.UTF-8 locale in $LOCPATH"
  mkdir -p "$LOCPATH"
  localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8" || [[ -d $LOCPATH/zh_CN.UTF-8 ]]
}

# Bump when the prefix's settings below change: existing prefixes are then set anew.
prefix_version=3

make_prefix() {
  [[ $(cat "$WINEPREFIX/.varnel-ready" 2>/dev/null) == "$prefix_version" ]] && return
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    log "creating the Wine prefix $WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    # The prefix is made in the one locale it is always run in (scripts/wine-run).
    WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= scripts/wine-run wineboot -i >/dev/null 2>&1
  fi
  log "configuring the Wine prefix $WINEPREFIX"
  # No window manager on the virtual display: Wine draws frames itself.
  scripts/wine-run reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  # Chinese glyphs: the Sharp face has crisp bitmaps at the 12-pixel size of the
  # program's texts. The system's own fonts (menus, captions, message boxes: MS
  # Shell Dlg) use the outline face, which Wine measures as it draws: with the
  # Sharp face every menu caption lost its last character, in notepad too. The
  # plate entry's large font uses the outline face as well.
  local subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  for name in SimSun 宋体; do
    scripts/wine-run reg add "$subst" /v "$name" /t REG_SZ /d "WenQuanYi Zen Hei Sharp" /f >/dev/null 2>&1
  done
  for name in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" Sylfaen; do
    scripts/wine-run reg add "$subst" /v "$name" /t REG_SZ /d "WenQuanYi Zen Hei" /f >/dev/null 2>&1
  done
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  wineserver -w
  echo "$prefix_version" > "$WINEPREFIX/.varnel-ready"
}

install_packages
build_libjpeg
make_locale
make_prefix
log "ready"

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs everything Varnel's build, tests and runs need on a Debian 12 machine.
# Idempotent: each step checks whether it is already done. Run as root.
# `setup.sh build` stops after what building and packaging need (packages and
# the cross-built libraries): make dist runs no Windows program.
# `setup.sh web` installs only what the WebAssembly build and the web tests
# need (emscripten, chromium, the npm packages of package-lock.json); make run
# does not wait for it.
# `setup.sh python` installs only what the Python package needs (make test and
# make dist ask for it; make run does not wait for it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/env.sh

packages=(
  cmake make g++ clang ninja-build pkg-config python3
  libclang-rt-14-dev  # libFuzzer and the sanitizers' runtimes for Clang (the fuzz preset); only recommended by clang
  googletest libgtest-dev libbenchmark-dev libjpeg62-turbo-dev
  libcli11-dev nlohmann-json3-dev libcsv-dev libssl-dev
  libmicrohttpd-dev wrk systemd  # varnel-server, its load figures (make bench) and its unit's check
  valgrind  # instruction counts that no other load changes (make bench)
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nasm
  g++-multilib qemu-user-static  # the engine as 32-bit code, run natively or under qemu
  wine wine32 wine64 xvfb xdotool x11-utils imagemagick fonts-wqy-zenhei fonts-dejavu-core
  fonts-wine locales time bc strace debian-archive-keyring ca-certificates
  dpkg-dev file help2man lintian man-db
  libuv1  # its copyright file holds CC-BY-4.0's legal code, which LICENSE-data is checked against
)
# For /usr/bin/python3 (Debian's), which alone sees Debian's Python packages.
python_packages=(
  python3 python3-dev pybind11-dev python3-numpy python3-pandas python3-distributed
  python3-build python3-venv python3-pip python3-pytest python3-setuptools python3-wheel
)

log() { printf 'setup: %s\n' "$*"; }

web_packages=(emscripten chromium zip fonts-wqy-zenhei)

# Installs the packages named that are not installed yet.
install_packages() {
  local missing=()
  for p in "$@"; do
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

# The deb-src line for Debian's main archive, taken from the machine's own apt
# sources (deb822 files first, then the one-line format), never written here.
debian_source_line() {
  local suite uri
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  uri=$(awk -v suite="$suite" '
      /^[ \t]*$/ { if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ " " suite " ") { print uris; exit }
                    types = suites = uris = ""; next }
      /^Types:/  { sub(/^Types:[ \t]*/, ""); types = $0 }
      /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
      /^URIs:/   { sub(/^URIs:[ \t]*/, ""); uris = $1 }
      END { if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ " " suite " ") print uris }
    ' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1)
  if [[ -z $uri ]]; then
    uri=$(sed -E 's/\[[^]]*\]//' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
          awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2; exit }')
  fi
  [[ -n $uri ]] || { log "no apt source for Debian $suite found in /etc/apt"; return 1; }
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main"
}

# Debian's source package PACKAGE (its .dsc, the upstream tarball and Debian's
# changes), kept in build/deps/PACKAGE-srcpkg, with the upstream tarball
# unpacked into build/deps/PACKAGE-src. It is taken from third-party/PACKAGE
# where the sources have it (the source release ships libcsv's there), else
# fetched: apt checks the signed .dsc. Every file is checked against the .dsc's
# checksums.
fetch_source() {
  local package=$1
  local src=$VARNEL_DEPS/$package-src pkg=$VARNEL_DEPS/$package-srcpkg
  [[ -f $src/.varnel-verified && -f $pkg/.varnel-verified ]] && return
  if [[ ! -f $pkg/.varnel-verified ]]; then
    local work=$VARNEL_DEPS/apt-source
    rm -rf "$work"; mkdir -p "$work"
    if compgen -G "$root/third-party/$package/*.dsc" >/dev/null; then
      log "taking Debian's $package source package from third-party/$package"
      cp "$root/third-party/$package"/* "$work/"
    else
      log "fetching Debian's $package source package"
      mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
      debian_source_line > "$work/sources.list"
      local opts=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
                  -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache")
      apt-get "${opts[@]}" update -q
      (cd "$work" && apt-get "${opts[@]}" source --download-only "$package")
      rm -rf "$work/lists" "$work/cache" "$work/sources.list"
    fi
    (cd "$work" && awk '/^Checksums-Sha256:/{f=1;next} /^[^ ]/{f=0} f {print $1 "  " $3}' ./*.dsc |
       sha256sum -c --quiet -)
    rm -rf "$pkg"; mv "$work" "$pkg"
    touch "$pkg/.varnel-verified"
  fi
  if [[ ! -f $src/.varnel-verified ]]; then
    rm -rf "$src"; mkdir -p "$src"
    tar -xf "$(ls "$pkg/${package}_"*.orig.tar.* | head -n1)" -C "$src" --strip-components=1
    touch "$src/.varnel-verified"
  fi
}

# libjpeg-turbo cross-built for one MinGW toolchain (its triplet and toolchain
# file) into build/deps/TRIPLET/libjpeg-turbo.
build_libjpeg() {
  local triplet=$1 toolchain=$2
  local prefix=$VARNEL_DEPS/$triplet/libjpeg-turbo
  [[ -f $prefix/lib/libjpeg.a && -f $prefix/include/jpeglib.h ]] && return
  log "cross-building libjpeg-turbo for $triplet"
  local work=$VARNEL_DEPS/$triplet/libjpeg-build
  rm -rf "$work"
  cmake -S "$VARNEL_DEPS/libjpeg-turbo-src" -B "$work" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=ON -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$work" >/dev/null
  cmake --install "$work" >/dev/null
  rm -rf "$work"
}

# libcsv cross-built the same way into build/deps/TRIPLET/libcsv. Its own build
# is autotools; its one source file is compiled by a small CMake project
# instead, so that the toolchain file applies.
build_libcsv() {
  local triplet=$1 toolchain=$2
  local prefix=$VARNEL_DEPS/$triplet/libcsv
  [[ -f $prefix/lib/libcsv.a && -f $prefix/include/csv.h ]] && return
  log "cross-building libcsv for $triplet"
  local work=$VARNEL_DEPS/$triplet/libcsv-build
  rm -rf "$work"; mkdir -p "$work/project"
  cat > "$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(libcsv C)
add_library(csv STATIC "$VARNEL_DEPS/libcsv-src/libcsv.c")
install(TARGETS csv ARCHIVE DESTINATION lib)
install(FILES "$VARNEL_DEPS/libcsv-src/csv.h" DESTINATION include)
CMAKE
  cmake -S "$work/project" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$work/build" >/dev/null
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
}

# Whether this host executes 32-bit x86 programs is found by running one: a
# kernel may be configured for it and still refuse. VARNEL_WIN64_ONLY=1 takes
# the 64-bit-only road on any host. The answer goes to build/deps/win-archs:
# its first line lists the Windows builds Wine can run here, the second says
# why the 32-bit one is missing.
probe_win_archs() {
  local probe=$VARNEL_DEPS/probe32 reason=
  if [[ ${VARNEL_WIN64_ONLY:-0} == 1 ]]; then
    reason="VARNEL_WIN64_ONLY=1 is set"
  else
    mkdir -p "$probe"
    printf '.globl _start\n_start:\n\tmovl $1, %%eax\n\txorl %%ebx, %%ebx\n\tint $0x80\n' > "$probe/exit0.s"
    as --32 "$probe/exit0.s" -o "$probe/exit0.o" && ld -m elf_i386 "$probe/exit0.o" -o "$probe/exit0"
    local error
    if ! error=$("$probe/exit0" 2>&1); then
      reason="this host cannot execute 32-bit x86 programs (${error##*: })"
      [[ -n ${error##*: } ]] || reason="this host cannot execute 32-bit x86 programs"
    fi
  fi
  if [[ -z $reason ]]; then
    printf 'win64 win32\n\n' > "$VARNEL_DEPS/win-archs"
  else
    printf 'win64\n%s\n' "$reason" > "$VARNEL_DEPS/win-archs"
    log "32-bit Windows programs will not run: $reason"
  fi
}

make_locale() {
  [[ -d $LOCPATH/zh_CN.UTF-8 ]] && return
  log "generating the zh_CN.UTF-8 locale in $LOCPATH"
  mkdir -p "$LOCPATH"
  localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8" || [[ -d $LOCPATH/zh_CN.UTF-8 ]]
}

# Bump when the prefix's settings below change: existing prefixes are then set anew.
prefix_version=4

# The Wine prefix of VARNEL_WINARCH (see scripts/env.sh).
make_prefix() {
  export VARNEL_WINARCH=$1
  source scripts/env.sh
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
  # A program that crashes gets its backtrace written out rather than a dialog
  # that would wait for a click on a display nobody watches.
  scripts/wine-run reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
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

# The npm packages, exactly as package-lock.json pins them, again when it changed.
install_npm_packages() {
  local stamp=node_modules/.varnel-lock-sha256 want
  want=$(sha256sum package-lock.json)
  [[ -f $stamp && $(cat "$stamp") == "$want" ]] && return
  log "installing the npm packages of package-lock.json"
  npm ci --no-audit --no-fund --loglevel=error
  echo "$want" > "$stamp"
}

if [[ ${1:-} == web ]]; then
  install_packages "${web_packages[@]}"
  command -v npm >/dev/null || install_packages npm
  install_npm_packages
  log "ready for the web build and its tests"
  exit 0
fi
if [[ ${1:-} == python ]]; then
  install_packages "${python_packages[@]}"
  log "ready for the Python package"
  exit 0
fi
install_packages "${packages[@]}"
mkdir -p "$VARNEL_DEPS"
probe_win_archs
# The source packages of the cross-built libraries; libcsv's (LGPL) also goes
# into the source release that make dist writes.
for package in libjpeg-turbo libcsv; do
  fetch_source "$package"
done
for toolchain in i686-w64-mingw32:mingw-i686.cmake x86_64-w64-mingw32:mingw-x86_64.cmake; do
  build_libjpeg "${toolchain%%:*}" "${toolchain#*:}"
  build_libcsv "${toolchain%%:*}" "${toolchain#*:}"
done
if [[ ${1:-} == build ]]; then
  log "ready to build"
  exit 0
fi
make_locale
for arch in $(head -n1 "$VARNEL_DEPS/win-archs"); do
  (make_prefix "$arch")
done
log "ready (Windows builds that run here: $(head -n1 "$VARNEL_DEPS/win-archs"))"

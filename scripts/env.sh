# Environment shared by the project's scripts: where the cross-built libjpeg-turbo,
# the private locale and the Wine prefix live. Sourced, not run.
varnel_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export VARNEL_JPEG_PREFIX=$varnel_root/build/deps/libjpeg-turbo
export LOCPATH=$varnel_root/build/deps/locale
export WINEARCH=win32
export WINEPREFIX=${VARNEL_WINEPREFIX:-$varnel_root/build/wineprefix}  # override for a second, separate prefix
export WINEDEBUG=-all

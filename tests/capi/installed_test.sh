#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The C test, and the C examples of README.md and docs/, built as a user of the
# library builds a program: from the installed header and library alone, found
# by pkg-config, with the sources and the build out of sight; each example's
# output must be its page's (tests/docs/examples.py); and a program built
# with the first 2.00 header still runs against the library
# (tests/capi/old_header_test.c). The library and header come from the build's install components,
# or, with --unpacked, from a folder the Debian packages libvarnel2 and
# libvarnel-dev were unpacked into.
# Usage: installed_test.sh BUILD_DIR VERSION DATA_DATE
#        installed_test.sh --unpacked ROOT VERSION DATA_DATE
set -euo pipefail
unpacked=false
if [[ $1 == --unpacked ]]; then
  unpacked=true
  shift
fi
from=$1 version=$2 data_date=$3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if $unpacked; then
  installed=$(cd "$from" && pwd)/usr
else
  installed=$work/usr
  for component in libvarnel libvarnel-dev; do
    cmake --install "$from" --component "$component" --prefix "$installed" >/dev/null
  done
fi
cp "$source_dir/tests/capi/varnel_c_test.c" "$source_dir/tests/capi/checks.h" "$work/"
pc=$(find "$installed" -name varnel.pc)
[[ -n $pc ]] || { echo "varnel.pc was not installed" >&2; exit 1; }
export PKG_CONFIG_LIBDIR=$(dirname "$pc")
cd "$work"
export LD_LIBRARY_PATH=$(pkg-config --variable=libdir varnel)
cc -std=c99 -Wall -Wextra -Werror -o varnel_c_test varnel_c_test.c $(pkg-config --cflags --libs varnel)
./varnel_c_test "$version" "$data_date"
# A program built with the first 2.00 header runs against this library.
cp -r "$source_dir/tests/capi/header-2.00" "$source_dir/tests/capi/old_header_test.c" "$work/"
cc -std=c99 -Wall -Wextra -Werror -I header-2.00 -o old_header_test old_header_test.c -L"$LD_LIBRARY_PATH" -lvarnel
./old_header_test

/usr/bin/python3 "$source_dir/tests/docs/examples.py" c

#!/usr/bin/env bash
# Builds the editor for release and its Debian package,
# out/package/velquin_<version>_<arch>.deb, and checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake -S . -B out/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQUIN_TESTS=OFF
cmake --build out/package
(cd out/package && cpack -G DEB)
lintian --tag-display-limit 0 out/package/velquin_*.deb

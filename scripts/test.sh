#!/usr/bin/env bash
# Installs what is missing, builds, starts the test services and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh
scripts/build.sh
source scripts/test-services.sh
trap stop_services EXIT
start_services
ctest --test-dir build --output-on-failure -j2 "$@"

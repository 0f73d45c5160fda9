#!/usr/bin/env bash
# Installs what is missing, builds, and starts stockdesk on the embedded SQLite default.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting stockdesk on a virtual X server (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/bin/stockdesk
fi
exec build/bin/stockdesk

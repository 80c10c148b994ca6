#!/usr/bin/env bash
# Shuts down the build prefix's persistent Wine server.
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
[ -d "$WINEPREFIX" ] && wineserver -k >/dev/null 2>&1
exit 0

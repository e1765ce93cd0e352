#!/usr/bin/env bash
# Runs a Windows executable under Wine in the build's own prefix, without Wine's chatter.
# The prefix is created on first use.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine-common.sh"
use_wine_prefix
boot_wine_prefix "$WINEPREFIX"
exec wine "$@"

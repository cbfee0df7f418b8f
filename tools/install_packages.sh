#!/bin/sh
# tools/install_packages.sh PACKAGE...: installs those of the Debian packages named that are
# missing, through sudo when not run as root; the package lists are updated only when the first
# try fails. Everything it says goes to standard error (the callers' standard output may be a
# value they print); it prints nothing when everything is in place.
set -eu

missing=""
for p in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
else
  SUDO="sudo"
fi
echo "Installing:$missing" >&2
export DEBIAN_FRONTEND=noninteractive
# shellcheck disable=SC2086
if ! $SUDO apt-get install -y --no-install-recommends $missing >&2; then
  $SUDO apt-get update >&2
  # shellcheck disable=SC2086
  $SUDO apt-get install -y --no-install-recommends $missing >&2
fi

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -euo pipefail
PKGS=(build-essential cmake pkg-config
      libcpprest-dev libjsoncpp-dev zlib1g-dev libssl-dev libsimpleini-dev
      libxlsxwriter-dev libsqlite3-dev libcairo2-dev libpango1.0-dev fonts-noto-cjk
      libgtest-dev libgmock-dev libbenchmark-dev
      python3-openpyxl tinyproxy
      clang libclang-rt-14-dev)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

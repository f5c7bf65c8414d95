#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -euo pipefail
PKGS=(build-essential cmake pkg-config
      libcpprest-dev libboost-dev libjsoncpp-dev libsimdjson-dev zlib1g-dev libssl-dev libsimpleini-dev libcli11-dev libedit-dev
      libxlsxwriter-dev libsqlite3-dev libcairo2-dev libpango1.0-dev fonts-noto-cjk
      libgtk-3-dev libwebkit2gtk-4.1-dev libxtst-dev xvfb xdotool xauth
      libgtest-dev libgmock-dev libbenchmark-dev
      python3-openpyxl libreoffice-calc-nogui poppler-utils tinyproxy chromium
      clang libclang-rt-14-dev clang-format)
missing=()
# node and npm drive the generated pages' browser test; a machine that has node from
# elsewhere keeps it.
command -v npm >/dev/null 2>&1 || PKGS+=(nodejs npm)
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The scripts the generated pages load (seeded into <home>/config/jsAndCss by the
# verdan program) and the browser driver of the page tests, from npm into
# .npm-cache/ at the repository root.
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
NPM_DIR="$ROOT/.npm-cache"
NPM_PKGS=(vue@2 jquery@2.1.4 element-ui playwright-core)
NPM_FILES=(vue/dist/vue.min.js jquery/dist/jquery.min.js element-ui/lib/index.js
           element-ui/lib/theme-chalk/index.css element-ui/lib/theme-chalk/fonts/element-icons.woff
           playwright-core/package.json)
npm_missing=0
for f in "${NPM_FILES[@]}"; do
  [ -f "$NPM_DIR/node_modules/$f" ] || npm_missing=1
done
if [ "$npm_missing" -eq 1 ]; then
  echo "setup: installing ${NPM_PKGS[*]} into $NPM_DIR"
  mkdir -p "$NPM_DIR"
  npm install --prefix "$NPM_DIR" --save-exact --no-audit --no-fund --loglevel=error "${NPM_PKGS[@]}" >/dev/null
fi

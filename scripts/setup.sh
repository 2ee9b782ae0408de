#!/usr/bin/env bash
# Installs what building and testing kv8 needs on a Debian machine.  Run as
# root it installs the missing Debian packages with apt-get; otherwise it only
# reports what is missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ python3 pkg-config libgtest-dev googletest libzip-dev
      clang-14 libclang-rt-14-dev llvm-14-tools srecord zip unzip)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "setup: missing packages: ${missing[*]} (run as root, or install them)" >&2
  exit 1
fi

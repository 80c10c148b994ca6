#!/usr/bin/env bash
# Installs the system packages the build and the tests need (as root, from Debian's registry).
# Idempotent: returns quickly when everything is already there.
set -euo pipefail

packages=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  cmake ninja-build make file dpkg-dev gcc nasm
  wine wine32:i386
  googletest opus-tools unicode-data sox time python3 procps
  nlohmann-json3-dev rapidjson-dev
)

missing=()
have_i386=0
dpkg --print-foreign-architectures | grep -qx i386 && have_i386=1
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

src_list=/etc/apt/sources.list.d/zeb2-deb-src.sources
need_src=0
[ -f "$src_list" ] || need_src=1

if [ ${#missing[@]} -eq 0 ] && [ $need_src -eq 0 ] && [ $have_i386 -eq 1 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup-system: missing packages (${missing[*]}); run as root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
[ $have_i386 -eq 1 ] || dpkg --add-architecture i386

if [ $need_src -eq 1 ]; then
  # Source packages come from the same archive as the machine's own binary packages:
  # derive a deb-src entry from the system's apt source entry instead of naming a host.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src_list"
  else
    grep -h '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' > "${src_list%.sources}.list"
    touch "$src_list"
  fi
fi

apt-get update -qq
apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null

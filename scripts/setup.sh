#!/usr/bin/env bash
# Prepares a Debian machine to build (g++ and clang), test and run Rowdeck: installs the missing
# packages (the PostgreSQL and MariaDB servers among them: the tests start their
# own on loopback; python3 runs the tests' loopback TDS server; libpq and MariaDB
# Connector/C are the server benchmark's clients) and registers the ODBC drivers
# (scripts/register-odbc-driver.sh).
# Safe to run again: a second run changes nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  unixodbc unixodbc-dev odbcinst tdsodbc libsqliteodbc
  postgresql mariadb-server odbc-postgresql odbc-mariadb
  libpq-dev libmariadb-dev
  libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev clang-format
  python3
  clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "setup: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup: install them as root (apt-get install ${missing[*]}) and run again." >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$(dirname "${BASH_SOURCE[0]}")/register-odbc-driver.sh"

#!/usr/bin/env bash
# Registers the ODBC drivers Rowdeck and its tests use, each only when unixODBC
# does not know a driver of that name yet: FreeTDS as "SQL Server", psqlODBC as
# "PostgreSQL Unicode" and MariaDB Connector/ODBC as "MariaDB Unicode" (the
# names Debian's packages give the last two).
set -euo pipefail

# register NAME LIBRARY DESCRIPTION
register() {
  local name=$1 library=$2 description=$3
  if odbcinst -q -d -n "$name" >/dev/null 2>&1; then
    return 0
  fi
  local driver
  driver=$(find /usr/lib /usr/local/lib -name "$library" 2>/dev/null | head -n 1 || true)
  if [[ -z $driver ]]; then
    echo "setup: the ODBC driver $library for \"$name\" was not found" >&2
    exit 1
  fi
  if [[ $(id -u) -ne 0 ]]; then
    echo "setup: registering the \"$name\" ODBC driver needs root (odbcinst -i -d)" >&2
    exit 1
  fi
  local template
  template=$(mktemp)
  printf '[%s]\nDescription = %s\nDriver = %s\n' "$name" "$description" "$driver" >"$template"
  odbcinst -i -d -f "$template" >/dev/null
  rm -f "$template"
  echo "setup: registered $driver as ODBC driver \"$name\""
}

register "SQL Server" libtdsodbc.so "FreeTDS driver for Microsoft SQL Server"
register "PostgreSQL Unicode" psqlodbcw.so "PostgreSQL ODBC driver (Unicode version)"
register "MariaDB Unicode" libmaodbc.so "MariaDB Connector/ODBC (Unicode)"

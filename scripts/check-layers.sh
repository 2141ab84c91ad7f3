#!/usr/bin/env bash
# Checks every #include of the tree against the layer table below: which project folders a
# folder may include, and where Qt, ODBC and SQLite headers may appear.
#
# The layers, lowest first: core (the value and error types, the text helpers; the standard
# library only), errors (the log and the fatal path), datasource (CTableDoc and the ODBC and
# SQLite sources), engine (CPageGrid; of the data sources only the interface), then the window
# layer: res, errors/ui, dialogs, view, app. Tests may include anything.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# folder -> the project includes it may have (an extended regex on the included path).
declare -A allowed=(
  [core]='^core/'
  [errors]='^(core/|errors/[^/]+$)'
  [datasource]='^(core/|errors/[^/]+$|datasource/)'
  [engine]='^(core/|engine/|datasource/TableDoc\.h$)'
  [res]='^(core/|res/)'
  [errors/ui]='^(core/|errors/|res/)'
  [dialogs]='^(core/|errors/|datasource/|engine/|res/|dialogs/)'
  [view]='^(core/|errors/|engine/|res/|view/)'
  [app]='^(core/|errors/|datasource/|engine/|res/|dialogs/|view/|app/)'
  [bench]='^(core/|errors/|datasource/|engine/|view/|app/|bench/|tests/common/)'
  [fuzz]='^(core/|errors/|datasource/|engine/|dialogs/(FormatSpec|SeekValue|ColumnDescriptor)\.h$|fuzz/)'
  [tests]='.'
)
# Folders where Qt headers may appear; everything else builds without a window system. (bench/
# holds the list's key benchmark and the window's export benchmark too; the engine benchmark
# links no Qt, which its target keeps.)
qt_folders='^(res|errors/ui|dialogs|view|app|tests|bench)$'
# Folders where the ODBC headers may appear (test fixtures talk to their servers directly).
odbc_folders='^(datasource|tests)$'
# Folders where sqlite3.h may appear (the fragment fuzzer asks SQLite's own parser).
sqlite_folders='^(datasource|tests|bench|fuzz)$'
qt_header='^<Q[A-Za-z]*(/|>)'
odbc_header='^<(sql|sqlext|sqltypes|sqlucode|odbcinst|odbcinstext)\.h>$'
sqlite_header='^<sqlite3\.h>$'

# The layer a file belongs to: errors/ui/ before errors/.
layer_of() {
  case $1 in
    errors/ui/*) echo errors/ui ;;
    *) echo "${1%%/*}" ;;
  esac
}

failures=0
fail() {
  echo "check-layers: $1" >&2
  failures=$((failures + 1))
}

while IFS= read -r -d '' file; do
  file=${file#./}
  layer=$(layer_of "$file")
  [[ -n ${allowed[$layer]+set} ]] || continue
  while IFS= read -r line; do
    number=${line%%:*}
    [[ ${line#*:} =~ include[[:space:]]*([<\"][^>\"]*[>\"]) ]] || continue
    header=${BASH_REMATCH[1]}
    where="$file:$number: $header"
    if [[ $header == \"*\" ]]; then
      path=${header:1:-1}
      # A path without a folder is the including file's own folder.
      [[ $path == */* ]] || path="${file%/*}/$path"
      [[ $path =~ ${allowed[$layer]} ]] || fail "$where: $layer/ may not include this"
      continue
    fi
    if [[ $header =~ $qt_header && ! $layer =~ $qt_folders ]]; then
      fail "$where: no Qt in $layer/"
    elif [[ $header =~ $odbc_header && ! $layer =~ $odbc_folders ]]; then
      fail "$where: ODBC headers belong in datasource/"
    elif [[ $header =~ $sqlite_header && ! $layer =~ $sqlite_folders ]]; then
      fail "$where: sqlite3.h belongs in datasource/"
    elif [[ $layer == core && ! $header =~ ^\<[a-z_]+\>$ ]]; then
      fail "$where: core/ includes the standard library only"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0)

if ((failures > 0)); then
  echo "check-layers: $failures include(s) break the layer table" >&2
  exit 1
fi
echo "check-layers: every include keeps to its layer"

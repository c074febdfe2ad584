#!/usr/bin/env bash
# Builds the bundled sample control file and its infobase files with lcftool.
#   make_sample.sh LCFTOOL CONTENT.json OUTDIR
# Demo passwords: level 1 "admin-demo", level 2 "users-demo", every infobase "nfo-demo".
set -euo pipefail
lcftool=$1
content=$2
out=$3

# Infobase files of the sample: file name and title.
infobases=(
  "accounting.nfo|Accounting Ledger"
  "warehouse.nfo|Warehouse Stock"
  "personnel.nfo|Personnel Records"
  "handbook.nfo|Company Handbook"
)

mkdir -p "$out"
rm -f "$out/sample.lcf" "$out/sample.lcf.new" "$out/sample.lcf.new-journal" "$out/sample.json"
for entry in "${infobases[@]}"; do
  rm -f "$out/${entry%%|*}"
done

for entry in "${infobases[@]}"; do
  printf 'nfo-demo\n' | "$lcftool" mkinfobase "$out/${entry%%|*}" --title "${entry#*|}"
done

# The content file names its infobase files relative to itself, so it sits beside them.
cp "$content" "$out/sample.json"
printf 'admin-demo\nusers-demo\n' | "$lcftool" create "$out/sample.lcf.new"
printf 'admin-demo\n' | "$lcftool" populate "$out/sample.lcf.new" "$out/sample.json" >/dev/null
"$lcftool" check "$out/sample.lcf.new" >/dev/null
# Only a complete sample takes the final name.
mv "$out/sample.lcf.new" "$out/sample.lcf"

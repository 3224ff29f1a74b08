#!/bin/sh
# Builds the .deb from the build folder given, unpacks it into a scratch root and
# runs what it installed.
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -G DEB -B "$scratch/pkg" >/dev/null)
deb=$(ls "$scratch"/pkg/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6svg6 coinor-libclp1 qt6-qpa-plugins; do
    echo "$depends" | grep -q "$lib" || { echo "Depends lacks $lib: $depends"; exit 1; }
done
dpkg -x "$deb" "$scratch/root"
cli="$scratch/root/usr/bin/trassomer-cli"
"$cli" --help | grep -q -- "--method"
"$cli" --seed 1 "$scratch/root/usr/share/trassomer/examples/small.txt" random | grep -q '"command":"random"'
test -x "$scratch/root/usr/bin/trassomer"
grep -q "^Exec=trassomer %f" "$scratch/root/usr/share/applications/trassomer.desktop"
test -s "$scratch/root/usr/share/icons/hicolor/scalable/apps/trassomer.svg"
echo "package ok"

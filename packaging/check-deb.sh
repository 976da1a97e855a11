#!/usr/bin/env bash
# Checks a built cupcake-kitchen .deb: its desktop file and metainfo validate, lintian's
# findings are listed (the accepted ones are in packaging/lintian-overrides), and its size and
# dependencies are shown. Exit status non-zero on a validation failure or a lintian error.
set -euo pipefail
deb="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/ck-deb-XXXXXX")"
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"

status=0
echo "== desktop-file-validate"
for f in "$work"/root/usr/share/applications/*.desktop; do
  desktop-file-validate "$f" || status=1
done
echo "== appstreamcli validate (no network)"
for f in "$work"/root/usr/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net --explain "$f" || status=1
done
echo "== lintian"
# Errors fail the check; warnings and notes are shown for the release notes.
lintian --info --display-info --fail-on error "$deb" || status=1

echo "== $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Installed-Size Depends
echo "package size: $(stat -c %s "$deb") bytes"
exit "$status"

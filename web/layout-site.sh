#!/usr/bin/env bash
# Lays out the folder a web server serves: the page, its script, the program, the assets, the
# icons, the manifest and the service worker, and files.json, the list the page loads the
# assets by and the service worker keeps. The cache's name carries the version and a hash of
# every file, so a new build replaces the old cache whole.
# usage: web/layout-site.sh SOURCE_DIR BUILD_DIR SITE_DIR VERSION
set -euo pipefail
src="$1" build="$2" site="$3" version="$4"
tmp="$site.tmp"
rm -rf "$tmp"
mkdir -p "$tmp/assets" "$tmp/icons"
cp "$src"/web/shell/index.html "$src"/web/shell/game.js "$src"/web/shell/style.css \
  "$src"/web/shell/turn-device.svg "$src"/web/shell/ads.js "$tmp"/
cp "$build"/cupcake-kitchen.{js,wasm} "$build"/cupcake-kitchen-simd.{js,wasm} "$tmp"/
cp -R "$src"/assets/. "$tmp/assets/"
for size in 48 64 128 256 512; do
  cp "$src/packaging/icons/cupcake-kitchen-$size.png" "$tmp/icons/"
done
sed "s/@VERSION@/$version/g" "$src/web/shell/manifest.webmanifest" >"$tmp/manifest.webmanifest"

# Every file but the service worker and the list itself, relative to the folder.
(cd "$tmp" && find . -type f ! -name files.json ! -name .files | sed 's#^\./##' | LC_ALL=C sort) >"$tmp/.files"
hash="$(cd "$tmp" && xargs -d '\n' sha256sum <.files | sha256sum | cut -c1-16)"
python3 - "$tmp" "$version-$hash" <<'PY'
import json, os, sys
site, build = sys.argv[1], sys.argv[2]
files = open(os.path.join(site, ".files")).read().split("\n")
files = [f for f in files if f]
assets = [f[len("assets/"):] for f in files if f.startswith("assets/")]
json.dump({"build": build, "files": files, "assets": assets},
          open(os.path.join(site, "files.json"), "w"), indent=0)
PY
rm "$tmp/.files"
sed "s/@BUILD@/$version-$hash/g" "$src/web/shell/sw.js" >"$tmp/sw.js"
rm -rf "$site"
mv "$tmp" "$site"

#!/usr/bin/env bash
# Lays out the folder a web server serves: the page, its script, the program, the assets, the
# icons, the manifest and the service worker, and files.json, the list of files the service
# worker keeps. The assets are one file, assets.pack (every asset's bytes one after another;
# files.json says where each lies), so the page fetches them in one request while the program
# compiles, not one request each. The cache's name carries the version and a hash of
# every file, so a new build replaces the old cache whole.
# usage: web/layout-site.sh SOURCE_DIR BUILD_DIR SITE_DIR VERSION
set -euo pipefail
src="$1" build="$2" site="$3" version="$4"
tmp="$site.tmp"
rm -rf "$tmp"
mkdir -p "$tmp/icons"
cp "$src"/web/shell/index.html "$src"/web/shell/game.js "$src"/web/shell/style.css \
  "$src"/web/shell/turn-device.svg "$src"/web/shell/ads.js "$tmp"/
cp "$build"/cupcake-kitchen.{js,wasm} "$build"/cupcake-kitchen-simd.{js,wasm} "$tmp"/
for size in 48 64 128 256 512; do
  cp "$src/packaging/icons/cupcake-kitchen-$size.png" "$tmp/icons/"
done
sed "s/@VERSION@/$version/g" "$src/web/shell/manifest.webmanifest" >"$tmp/manifest.webmanifest"

# The assets, packed: their bytes in assets.pack, where each lies in .pack-index.
python3 - "$src/assets" "$tmp" <<'PY'
import json, os, sys
assets_dir, site = sys.argv[1], sys.argv[2]
names = sorted(os.path.relpath(os.path.join(d, f), assets_dir)
               for d, _, fs in os.walk(assets_dir) for f in fs)
index, offset = [], 0
with open(os.path.join(site, "assets.pack"), "wb") as pack:
    for name in names:
        data = open(os.path.join(assets_dir, name), "rb").read()
        pack.write(data)
        index.append([name, offset, len(data)])
        offset += len(data)
json.dump(index, open(os.path.join(site, ".pack-index"), "w"))
PY

# Every file but the service worker and the list itself, relative to the folder.
(cd "$tmp" && find . -type f ! -name files.json ! -name '.*' | sed 's#^\./##' | LC_ALL=C sort) >"$tmp/.files"
hash="$(cd "$tmp" && xargs -d '\n' sha256sum <.files | sha256sum | cut -c1-16)"
python3 - "$tmp" "$version-$hash" <<'PY'
import json, os, sys
site, build = sys.argv[1], sys.argv[2]
files = [f for f in open(os.path.join(site, ".files")).read().split("\n") if f]
assets = json.load(open(os.path.join(site, ".pack-index")))
json.dump({"build": build, "files": files, "pack": "assets.pack", "assets": assets},
          open(os.path.join(site, "files.json"), "w"), indent=0)
PY
rm "$tmp/.pack-index"
rm "$tmp/.files"
sed "s/@BUILD@/$version-$hash/g" "$src/web/shell/sw.js" >"$tmp/sw.js"
rm -rf "$site"
mv "$tmp" "$site"

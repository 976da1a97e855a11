#!/usr/bin/env bash
# Lays out the folder a web server serves: the page, its script, the program, the assets, the
# icons, the manifest and the service worker, and files.json, the list of files the service
# worker keeps. The assets are one file, assets.pack (every asset's bytes one after another;
# files.json says where each lies), so the page fetches them in one request while the program
# compiles, not one request each.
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

# The build's name: the version and a hash of every file as laid out (the service worker's
# text among them). It is written into the page, whose every request names it, so a page gets
# only its own build's files, and into files.json, which also holds each file's SHA-256: the
# worker keeps a new build only when every file it fetched is that build's.
cp "$src/web/shell/sw.js" "$tmp/sw.js"
python3 - "$tmp" "$version" <<'PY'
import hashlib, json, os, sys
site, version = sys.argv[1], sys.argv[2]
def sha256(name):
    return hashlib.sha256(open(os.path.join(site, name), "rb").read()).hexdigest()
names = sorted((os.path.relpath(os.path.join(d, f), site)
                for d, _, fs in os.walk(site) for f in fs if not f.startswith(".")),
               key=lambda n: n.encode())
whole = hashlib.sha256("".join(f"{sha256(n)}  {n}\n" for n in names).encode())
build = f"{version}-{whole.hexdigest()[:16]}"
page = os.path.join(site, "index.html")
text = open(page, encoding="utf-8").read()
if "@BUILD@" not in text:
    sys.exit("layout-site: index.html does not name its build (@BUILD@)")
open(page, "w", encoding="utf-8").write(text.replace("@BUILD@", build))
# The worker itself is not kept in its cache: the browser keeps it.
files = [n for n in names if n != "sw.js"]
assets = json.load(open(os.path.join(site, ".pack-index")))
json.dump({"build": build, "files": files, "sha256": {n: sha256(n) for n in files},
           "pack": "assets.pack", "assets": assets},
          open(os.path.join(site, "files.json"), "w"), indent=0)
PY
rm "$tmp/.pack-index"
rm -rf "$site"
mv "$tmp" "$site"

#!/usr/bin/python3
"""Draw every picture of the game into assets/, write assets/manifest.json and the contact
sheet docs/assets-sheet.png.

    make_pictures.py                 all pictures, manifest and contact sheet
    make_pictures.py next.png 'Glass_tiem_3_*'   only these (names or shell patterns);
                                     the manifest is still written whole, the sheet is kept
    make_pictures.py --sheet         also redraw the contact sheet after a filtered run
"""
import fnmatch
import json
import os
import sys
from multiprocessing import Pool

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
ROOT = os.path.abspath(os.path.join(HERE, '..', '..', '..'))
ASSETS = os.path.join(ROOT, 'assets')
SHEET = os.path.join(ROOT, 'docs', 'assets-sheet.png')

import common  # noqa: E402
from table import PICTURES  # noqa: E402


def render(name):
    w, h, fn = PICTURES[name]
    surf, ctx = common.new_surface(w, h)
    fn(ctx, w, h)
    surf.flush()
    surf.write_to_png(os.path.join(ASSETS, name))
    return name


def write_manifest():
    data = {n: {'width': PICTURES[n][0], 'height': PICTURES[n][1]} for n in sorted(PICTURES)}
    with open(os.path.join(ASSETS, 'manifest.json'), 'w') as f:
        json.dump(data, f, indent=2, sort_keys=True)
        f.write('\n')


def main(argv):
    want_sheet = '--sheet' in argv
    pats = [a for a in argv if not a.startswith('--')]
    names = sorted(PICTURES)
    if pats:
        names = [n for n in names if any(fnmatch.fnmatchcase(n, p) for p in pats)]
        if not names:
            print('make_pictures: no picture matches %s' % ' '.join(pats), file=sys.stderr)
            return 1
    os.makedirs(ASSETS, exist_ok=True)
    with Pool(min(8, os.cpu_count() or 1)) as pool:
        for _ in pool.imap_unordered(render, names):
            pass
    write_manifest()
    print('make_pictures: %d pictures written to %s' % (len(names), ASSETS))
    if not pats or want_sheet:
        import sheet
        sheet.make(ASSETS, sorted(PICTURES), SHEET)
        print('make_pictures: contact sheet %s' % SHEET)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/python3
"""Draw the game's desktop icon (the menu entry, the software centre) at every size the
hicolor theme gets, into packaging/icons/cupcake-kitchen-SIZE.png.

The icon is the title's cupcake on a rounded tile of the main screen's sky, drawn again at
each size so its outline stays about as bold as in the game instead of thinning out.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, 'pictures'))
ROOT = os.path.abspath(os.path.join(HERE, '..', '..'))
OUT = os.path.join(ROOT, 'packaging', 'icons')
NAME = 'cupcake-kitchen'
SIZES = (48, 64, 128, 256, 512)
DESIGN = 512.0  # the icon is drawn in these units, then scaled to its size

import common  # noqa: E402
from common import (BUTTER, COCOA, CREAM, MINT, SKY, STRAWBERRY, WHITE, lighter, mix,  # noqa: E402
                    rrect, set_rgba, shadow, shape, star_path)
import ui  # noqa: E402


def outline_scale(size):
    """The outline's k in design units: about 2 px at 48 px, 4 at 128, 10 at 512."""
    px = 2.0 + 8.0 * (size - 48) / (512 - 48)
    return px * DESIGN / size / common.LW


def tile(ctx, k):
    m = 24.0

    def body(c):
        rrect(c, m, m, DESIGN - 2 * m, DESIGN - 2 * m, 96)
    shape(ctx, body, lighter(SKY, 0.5), k=k, hi=False, shade_dir=(0.0, -0.06))
    # a band of table cream under the cupcake, as in the levels
    ctx.save()
    ctx.new_path()
    body(ctx)
    ctx.clip()
    set_rgba(ctx, mix(CREAM, BUTTER, 0.25))
    ctx.rectangle(0, DESIGN * 0.74, DESIGN, DESIGN)
    ctx.fill()
    ctx.restore()
    ctx.new_path()
    body(ctx)
    common.outline(ctx, k)


def draw(size):
    surf, ctx = common.new_surface(size, size)
    ctx.scale(size / DESIGN, size / DESIGN)
    k = outline_scale(size)
    tile(ctx, k)
    shadow(ctx, 256, 428, 150, 26, 0.18)
    ui.cupcake(ctx, 256, 430, 210, STRAWBERRY, k=k)
    # two sparkles in the sky; left out where they would be a speck
    if size >= 64:
        for (x, y, r) in ((104, 120, 34), (410, 170, 24)):
            shape(ctx, lambda c, x=x, y=y, r=r: star_path(c, x, y, r, r * 0.45, 5, soft=0.2),
                  BUTTER, k=k, hi=False)
    surf.flush()
    return surf


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in SIZES:
        path = os.path.join(OUT, '%s-%d.png' % (NAME, size))
        draw(size).write_to_png(path)
    print('icons: %s written to %s' % (', '.join('%d px' % s for s in SIZES), OUT))
    return 0


if __name__ == '__main__':
    sys.exit(main())

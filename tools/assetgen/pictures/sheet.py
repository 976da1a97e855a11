"""Contact sheet: every picture on a checkerboard (so transparency shows) with its name."""
import math
import os
import cairo

CELL_W, CELL_H, THUMB, COLS = 180, 200, 164, 16


def make(assets, names, out):
    rows = math.ceil(len(names) / COLS)
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, COLS * CELL_W, rows * CELL_H)
    ctx = cairo.Context(surf)
    ctx.set_source_rgb(0.97, 0.95, 0.92)
    ctx.paint()
    ctx.select_font_face('DejaVu Sans', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    for i, name in enumerate(names):
        x0 = (i % COLS) * CELL_W + (CELL_W - THUMB) / 2
        y0 = (i // COLS) * CELL_H + 6
        sq = 12
        for yy in range(0, THUMB, sq):
            for xx in range(0, THUMB, sq):
                c = 0.86 if ((xx + yy) // sq) % 2 else 0.99
                ctx.set_source_rgb(c, c, c)
                ctx.rectangle(x0 + xx, y0 + yy, min(sq, THUMB - xx), min(sq, THUMB - yy))
                ctx.fill()
        img = cairo.ImageSurface.create_from_png(os.path.join(assets, name))
        w, h = img.get_width(), img.get_height()
        s = min(THUMB / w, THUMB / h, 1.0)
        ctx.save()
        ctx.translate(x0 + (THUMB - w * s) / 2, y0 + (THUMB - h * s) / 2)
        ctx.scale(s, s)
        ctx.set_source_surface(img, 0, 0)
        ctx.get_source().set_filter(cairo.FILTER_GOOD)
        ctx.paint()
        ctx.restore()
        label = name[:-4]
        size = 11.0
        ctx.set_font_size(size)
        while ctx.text_extents(label)[2] > CELL_W - 6 and size > 7:
            size -= 0.5
            ctx.set_font_size(size)
        tw = ctx.text_extents(label)[2]
        ctx.set_source_rgb(0.29, 0.17, 0.13)
        ctx.move_to((i % COLS) * CELL_W + (CELL_W - tw) / 2, y0 + THUMB + 16)
        ctx.show_text(label)
        ctx.set_font_size(9)
        dim = '%d x %d' % (w, h)
        ctx.move_to((i % COLS) * CELL_W + (CELL_W - ctx.text_extents(dim)[2]) / 2, y0 + THUMB + 28)
        ctx.set_source_rgb(0.5, 0.4, 0.35)
        ctx.show_text(dim)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    surf.write_to_png(out)

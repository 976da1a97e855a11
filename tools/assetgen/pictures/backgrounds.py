"""Full-screen backgrounds: calm, lower in contrast than the play objects, y down."""
import math
import cairo
from common import *
import layout as L

SOFT_LINE = mix(COCOA, CREAM, 0.55)
WALL = mix(CREAM, SKY, 0.12)
TILE_LINE = mix(WALL, SKY, 0.45)
WOOD = mix(CARAMEL, CREAM, 0.45)
CUPBOARD = mix(MINT, CREAM, 0.45)


def _soft(ctx, path, fill, lw=3.0):
    flat(ctx, path, fill)
    stroke_path(ctx, path, SOFT_LINE, lw)


def _tiles(ctx, w, h, y1, size=64):
    ctx.rectangle(0, 0, w, y1)
    set_rgba(ctx, WALL)
    ctx.fill()
    for i in range(0, w + size, size):
        ctx.move_to(i, 0)
        ctx.line_to(i, y1)
    for j in range(0, y1, size):
        ctx.move_to(0, j)
        ctx.line_to(w, j)
    set_rgba(ctx, TILE_LINE)
    ctx.set_line_width(2)
    ctx.stroke()
    # a few pale pink tiles make a friendly pattern
    for (i, j) in ((2, 1), (5, 3), (9, 0), (12, 2), (15, 4), (7, 5), (1, 4), (16, 1)):
        if j * size < y1:
            ctx.rectangle(i * size + 2, j * size + 2, size - 4, size - 4)
            set_rgba(ctx, mix(WALL, STRAWBERRY, 0.14))
            ctx.fill()


def _window(ctx, x, y, ww, hh, sky=None):
    _soft(ctx, lambda c: rrect(c, x - 14, y - 14, ww + 28, hh + 28, 26), mix(WHITE, WOOD, 0.35))
    rrect(ctx, x, y, ww, hh, 16)
    g = cairo.LinearGradient(0, y, 0, y + hh)
    top = sky or mix(SKY, WHITE, 0.35)
    g.add_color_stop_rgb(0, *top)
    g.add_color_stop_rgb(1, *mix(top, WHITE, 0.5))
    ctx.set_source(g)
    ctx.fill()
    ctx.save()
    rrect(ctx, x, y, ww, hh, 16)
    ctx.clip()
    for (cx, cy, r) in ((x + ww * 0.25, y + hh * 0.35, 26), (x + ww * 0.7, y + hh * 0.55, 34)):
        for dx, rr in ((-r * 0.8, r * 0.7), (0, r), (r * 0.8, r * 0.75)):
            circle(ctx, cx + dx, cy, rr)
            set_rgba(ctx, WHITE, 0.85)
            ctx.fill()
    ctx.move_to(x, y + hh)
    ctx.curve_to(x + ww * 0.3, y + hh * 0.72, x + ww * 0.7, y + hh * 0.78, x + ww, y + hh * 0.7)
    ctx.line_to(x + ww, y + hh)
    ctx.close_path()
    set_rgba(ctx, mix(MINT, WHITE, 0.3))
    ctx.fill()
    ctx.restore()
    stroke_path(ctx, lambda c: (c.move_to(x + ww / 2, y), c.line_to(x + ww / 2, y + hh),
                                c.move_to(x, y + hh / 2), c.line_to(x + ww, y + hh / 2)), mix(WHITE, WOOD, 0.35), 10)
    stroke_path(ctx, lambda c: rrect(c, x, y, ww, hh, 16), SOFT_LINE, 3)
    # curtains
    for side in (0, 1):
        cx0 = x - 30 if side == 0 else x + ww + 30
        d = 1 if side == 0 else -1
        def cur(c, cx0=cx0, d=d):
            c.move_to(cx0, y - 24)
            c.line_to(cx0 + d * 70, y - 24)
            c.curve_to(cx0 + d * 40, y + hh * 0.3, cx0 + d * 70, y + hh * 0.6, cx0 + d * 30, y + hh + 10)
            c.line_to(cx0, y + hh + 10)
            c.close_path()
        _soft(ctx, cur, mix(STRAWBERRY, CREAM, 0.55))
    _soft(ctx, lambda c: rrect(c, x - 50, y - 34, ww + 100, 16, 8), mix(WOOD, CREAM, 0.2))


def _counter(ctx, w, h, top_y, front_y):
    # worktop
    ctx.rectangle(0, top_y, w, front_y - top_y)
    set_rgba(ctx, WOOD)
    ctx.fill()
    for i in range(6):
        y = top_y + (front_y - top_y) * (i + 0.5) / 6
        stroke_path(ctx, lambda c, y=y: (c.move_to(0, y), c.line_to(w, y)), mix(WOOD, CARAMEL, 0.18), 1.5)
    ctx.rectangle(0, top_y - 6, w, 8)
    set_rgba(ctx, mix(WOOD, WHITE, 0.35))
    ctx.fill()
    ctx.rectangle(0, front_y, w, 14)
    set_rgba(ctx, mix(WOOD, CARAMEL, 0.3))
    ctx.fill()
    # cupboards
    y0 = front_y + 14
    ctx.rectangle(0, y0, w, h - y0)
    set_rgba(ctx, CUPBOARD)
    ctx.fill()
    n = 5
    dw = w / n
    for i in range(n):
        stroke_path(ctx, lambda c, i=i: rrect(c, i * dw + 14, y0 + 14, dw - 28, h - y0 + 20, 14),
                    mix(CUPBOARD, COCOA, 0.25), 3)
        circle(ctx, i * dw + dw / 2, y0 + 40, 8)
        set_rgba(ctx, mix(CUPBOARD, WHITE, 0.5))
        ctx.fill_preserve()
        stroke_path(ctx, lambda c, i=i: circle(c, i * dw + dw / 2, y0 + 40, 8), mix(CUPBOARD, COCOA, 0.3), 2)
    stroke_path(ctx, lambda c: (c.move_to(0, top_y - 6), c.line_to(w, top_y - 6)), SOFT_LINE, 3)
    stroke_path(ctx, lambda c: (c.move_to(0, front_y), c.line_to(w, front_y)), SOFT_LINE, 3)


def level_bg(ctx, w, h):
    top_y, front_y = 640 - 262, 640 - 128
    _tiles(ctx, w, h, top_y)
    _window(ctx, 640, 70, 250, 190)
    # hanging rail with tiny utensils at the right, kept pale
    stroke_path(ctx, lambda c: (c.move_to(300, 60), c.line_to(560, 60)), mix(STEEL, CREAM, 0.3), 8)
    for i, x in enumerate((340, 400, 460, 520)):
        stroke_path(ctx, lambda c, x=x: (c.move_to(x, 60), c.line_to(x, 120)), mix(CREAM, COCOA, 0.25), 5)
        if i % 2 == 0:
            ellipse(ctx, x, 132, 14, 18)
        else:
            rrect(ctx, x - 13, 118, 26, 34, 8)
        set_rgba(ctx, mix(STEEL, CREAM, 0.4))
        ctx.fill()
    _counter(ctx, w, h, top_y, front_y)


def shelf(ctx, w, h):
    # a wall shelf the oven stands on; everything else stays transparent
    y = 640 - 304
    _soft(ctx, lambda c: rrect(c, -10, y, 262, 22, 6), WOOD)
    ctx.rectangle(-10, y, 262, 6)
    set_rgba(ctx, mix(WOOD, WHITE, 0.35))
    ctx.fill()
    for x in (40, 190):
        _soft(ctx, lambda c, x=x: poly(c, [(x - 8, y + 22), (x + 8, y + 22), (x + 8, y + 70), (x - 8, y + 40)]),
              mix(WOOD, CARAMEL, 0.3))


def main_bg(ctx, w, h):
    top_y, front_y = 640 - 190, 640 - 90
    _tiles(ctx, w, h, top_y, 72)
    _window(ctx, 80, 120, 300, 220)
    # bunting along the top
    ctx.move_to(0, 30)
    ctx.curve_to(w * 0.3, 90, w * 0.7, 90, w, 30)
    set_rgba(ctx, SOFT_LINE)
    ctx.set_line_width(3)
    ctx.stroke()
    cols = [STRAWBERRY, BUTTER, MINT, SKY, BLUEBERRY]
    for i in range(18):
        t = (i + 0.5) / 18
        x = t * w
        y = 30 + 60 * 4 * t * (1 - t) * 0.75 + 2
        poly(ctx, [(x - 20, y), (x + 20, y), (x, y + 40)])
        set_rgba(ctx, mix(cols[i % 5], CREAM, 0.3))
        ctx.fill_preserve()
        set_rgba(ctx, SOFT_LINE)
        ctx.set_line_width(2)
        ctx.stroke()
    _counter(ctx, w, h, top_y, front_y)
    # a cake stand on the counter at the left, pale so the buttons stand out
    from ui import cupcake
    for (x, col) in ((120, mix(STRAWBERRY, CREAM, 0.35)), (410, mix(MINT, CREAM, 0.35))):
        cupcake(ctx, x, top_y + 40, 60, col, k=0.7)


def splash_bg(ctx, w, h):
    ctx.rectangle(0, 0, w, h)
    set_rgba(ctx, mix(CREAM, STRAWBERRY, 0.18))
    ctx.fill()
    cx, cy = w / 2, h * 0.42
    for i in range(24):
        a0 = i * 2 * math.pi / 24
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, 1400, a0, a0 + math.pi / 24)
        ctx.close_path()
        set_rgba(ctx, mix(CREAM, STRAWBERRY, 0.08))
        ctx.fill()
    R = Rand(3)
    for i in range(40):
        x, y = R.uni(0, w), R.uni(0, h)
        circle(ctx, x, y, R.uni(5, 12))
        set_rgba(ctx, R.pick([mix(MINT, CREAM, 0.4), mix(SKY, CREAM, 0.4), mix(BUTTER, CREAM, 0.3)]), 0.8)
        ctx.fill()
    from ui import cupcake
    shadow(ctx, cx, cy + 150, 150, 20, 0.12)
    cupcake(ctx, cx, cy + 150, 170, STRAWBERRY, k=1.4)


def gameover_bg(ctx, w, h):
    ctx.rectangle(0, 0, w, h)
    set_rgba(ctx, mix(CREAM, BLUEBERRY, 0.12))
    ctx.fill()
    for i in range(0, w, 90):
        ctx.rectangle(i, 0, 45, h)
        set_rgba(ctx, mix(CREAM, BLUEBERRY, 0.07))
        ctx.fill()
    # table where the photographed dessert stands (the photo is shown at 0.6 around (939, 410))
    ty = 640 - 270
    def table(c):
        ellipse(c, 924, ty, 300, 60)
    ctx.rectangle(624, ty, 600, h - ty)
    set_rgba(ctx, mix(STRAWBERRY, CREAM, 0.45))
    ctx.fill()
    for i in range(8):
        x = 640 + i * 70
        ctx.move_to(x, ty + 40)
        ctx.curve_to(x + 20, ty + 120, x + 10, h - 60, x + 30, h)
        set_rgba(ctx, mix(STRAWBERRY, CREAM, 0.3))
        ctx.set_line_width(4)
        ctx.stroke()
    _soft(ctx, table, mix(STRAWBERRY, CREAM, 0.6))
    # bunting and confetti
    cols = [STRAWBERRY, BUTTER, MINT, SKY, BLUEBERRY]
    for i in range(20):
        t = (i + 0.5) / 20
        x = t * w
        y = 20 + 70 * 4 * t * (1 - t) * 0.6
        poly(ctx, [(x - 22, y), (x + 22, y), (x, y + 44)])
        set_rgba(ctx, mix(cols[i % 5], CREAM, 0.3))
        ctx.fill()
    R = Rand(11)
    for i in range(60):
        x, y = R.uni(0, 600), R.uni(120, h)
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(R.uni(0, 3))
        rrect(ctx, -6, -3, 12, 6, 2)
        ctx.restore()
        set_rgba(ctx, mix(R.pick(cols), CREAM, 0.35))
        ctx.fill()
    from ui import cupcake
    cupcake(ctx, 300, 520, 110, mix(MINT, CREAM, 0.2), k=1.0)

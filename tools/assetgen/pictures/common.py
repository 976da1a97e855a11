"""Shared drawing helpers: palette, outlined shapes with one highlight, shadows.

Every picture is drawn on a transparent cairo surface in image coordinates (y down).
Line widths are given at display scale; pictures shown smaller than 1:1 pass `k` so
that their outline still looks about 5 px on screen.
"""
import math
import cairo

# Palette
COCOA = (0x4A / 255, 0x2C / 255, 0x20 / 255)
CREAM = (1.0, 0xF4 / 255, 0xE0 / 255)
STRAWBERRY = (1.0, 0x7A / 255, 0xA2 / 255)
MINT = (0x7E / 255, 0xD6 / 255, 0xB0 / 255)
SKY = (0x8F / 255, 0xD3 / 255, 1.0)
BUTTER = (1.0, 0xD9 / 255, 0x66 / 255)
CHOCOLATE = (0x6B / 255, 0x3E / 255, 0x26 / 255)
CARAMEL = (0xD9 / 255, 0x89 / 255, 0x3B / 255)
BLUEBERRY = (0x6C / 255, 0x7B / 255, 0xD9 / 255)
WHITE = (1.0, 1.0, 1.0)

# A few mixed tones, all derived from the palette so the set stays coherent.
def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def darker(c, t=0.18):
    return mix(c, COCOA, t)


def lighter(c, t=0.4):
    return mix(c, WHITE, t)


BATTER = mix(BUTTER, CARAMEL, 0.35)
SPONGE = mix(BUTTER, CARAMEL, 0.25)
CRUST = mix(CARAMEL, CHOCOLATE, 0.15)
# the golden top of a baked cupcake, on the tin, the plate and every piece cut from it
CUPCAKE_TOP = mix(SPONGE, CRUST, 0.35)
RED = mix(STRAWBERRY, (0.9, 0.1, 0.2), 0.55)
LEAF = mix(MINT, (0.2, 0.6, 0.3), 0.45)
KIWI = (0.62, 0.82, 0.30)
ORANGE = mix(CARAMEL, BUTTER, 0.35)
GREY = mix(WHITE, COCOA, 0.25)
STEEL = mix(SKY, WHITE, 0.45)

LW = 5.0  # outline width at display scale


def new_surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(s)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    return s, ctx


# ---- paths -------------------------------------------------------------------------------

def rrect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2, h / 2))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(max(rx, 0.01), max(ry, 0.01))
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.close_path()


def circle(ctx, cx, cy, r):
    ellipse(ctx, cx, cy, r, r)


def poly(ctx, pts, close=True):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    if close:
        ctx.close_path()


def smooth(ctx, pts, close=True, tension=0.5):
    """Catmull-Rom curve through points: soft blobs and drips."""
    n = len(pts)
    if n < 3:
        poly(ctx, pts, close)
        return
    ctx.move_to(*pts[0])
    rng = range(n) if close else range(n - 1)
    for i in rng:
        p0 = pts[(i - 1) % n] if (close or i > 0) else pts[0]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if (close or i + 2 < n) else pts[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    if close:
        ctx.close_path()


def star_path(ctx, cx, cy, r_out, r_in, n=5, rot=-math.pi / 2, soft=0.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    if soft > 0:
        smooth(ctx, pts, True, soft)
    else:
        poly(ctx, pts)


def heart_path(ctx, cx, cy, s):
    ctx.move_to(cx, cy + s * 0.9)
    ctx.curve_to(cx - s * 1.3, cy + s * 0.1, cx - s * 0.9, cy - s * 1.0, cx, cy - s * 0.4)
    ctx.curve_to(cx + s * 0.9, cy - s * 1.0, cx + s * 1.3, cy + s * 0.1, cx, cy + s * 0.9)
    ctx.close_path()


def wavy_top(ctx, x0, x1, y_top, y_bot, amp, waves, r_bot=0.0, phase=0.0):
    """A band whose top edge waves: layers of cream, jelly, batter."""
    steps = 48
    ctx.move_to(x0, y_bot - r_bot)
    for i in range(steps + 1):
        t = i / steps
        x = x0 + (x1 - x0) * t
        y = y_top + amp * math.sin(phase + t * waves * 2 * math.pi)
        ctx.line_to(x, y)
    if r_bot > 0:
        ctx.line_to(x1, y_bot - r_bot)
        ctx.curve_to(x1, y_bot, x1, y_bot, x1 - r_bot, y_bot)
        ctx.line_to(x0 + r_bot, y_bot)
        ctx.curve_to(x0, y_bot, x0, y_bot, x0, y_bot - r_bot)
    else:
        ctx.line_to(x1, y_bot)
        ctx.line_to(x0, y_bot)
    ctx.close_path()


# ---- painting ----------------------------------------------------------------------------

def set_rgba(ctx, c, a=1.0):
    ctx.set_source_rgba(c[0], c[1], c[2], a)


def outline(ctx, k=1.0, color=COCOA, width=None):
    set_rgba(ctx, color)
    ctx.set_line_width((width if width is not None else LW) * k)
    ctx.stroke()


def shape(ctx, path, fill, k=1.0, shade=True, hi=True, line=True, hi_box=None,
          shade_dir=(-0.07, -0.10), line_color=COCOA, lw=None, alpha=1.0):
    """Fill a path flat, add one shade band and one soft highlight, then outline it.

    `path(ctx)` must build the path from scratch each time it is called.
    """
    ctx.new_path()
    path(ctx)
    x0, y0, x1, y1 = ctx.path_extents()
    w, h = x1 - x0, y1 - y0
    ctx.save()
    ctx.clip_preserve()
    if shade:
        # the shade band is what stays uncovered when the base colour is laid slightly up-left
        set_rgba(ctx, darker(fill, 0.16), alpha)
        ctx.fill()
        ctx.save()
        ctx.translate(shade_dir[0] * w, shade_dir[1] * h)
        path(ctx)
        ctx.restore()
    set_rgba(ctx, fill, alpha)
    ctx.fill()
    if hi:
        if hi_box is None:
            hx, hy, hw, hh = x0 + w * 0.28, y0 + h * 0.24, w * 0.2, h * 0.11
        else:
            hx, hy, hw, hh = hi_box
        gloss(ctx, hx, hy, hw, hh, 0.35 * alpha)
    ctx.restore()
    if line:
        ctx.new_path()
        path(ctx)
        outline(ctx, k, line_color, lw)


def flat(ctx, path, fill, alpha=1.0):
    ctx.new_path()
    path(ctx)
    set_rgba(ctx, fill, alpha)
    ctx.fill()


def stroke_path(ctx, path, color=COCOA, width=LW, k=1.0, alpha=1.0):
    ctx.new_path()
    path(ctx)
    set_rgba(ctx, color, alpha)
    ctx.set_line_width(width * k)
    ctx.stroke()


def shadow(ctx, cx, cy, rx, ry, a=0.15):
    """Faint ground shadow that tells a child the object can be picked up."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    g = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
    g.add_color_stop_rgba(0, 0, 0, 0, a)
    g.add_color_stop_rgba(0.7, 0, 0, 0, a * 0.8)
    g.add_color_stop_rgba(1, 0, 0, 0, 0)
    ctx.set_source(g)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()


def gloss(ctx, cx, cy, rx, ry, a=0.35, rot=-0.45):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(rot)
    ellipse(ctx, 0, 0, rx, ry)
    ctx.set_source_rgba(1, 1, 1, a)
    ctx.fill()
    ctx.restore()


class Rand:
    """Small deterministic generator so sprinkles and crumbs land the same every run."""

    def __init__(self, seed):
        self.s = (seed * 2654435761 + 12345) & 0xFFFFFFFF or 1

    def next(self):
        x = self.s
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.s = x & 0xFFFFFFFF
        return self.s / 4294967296.0

    def uni(self, a, b):
        return a + (b - a) * self.next()

    def pick(self, seq):
        return seq[int(self.next() * len(seq)) % len(seq)]

"""Buttons, hints, bars, the review prompt and the title emblem."""
import math
import cairo
from common import *


# ---- button bodies -----------------------------------------------------------------------------

def _round_body(ctx, w, h, col, k=1.0):
    cx, cy, r = w / 2, h / 2 - 2, min(w, h) / 2 - 6 * k
    shape(ctx, lambda c: circle(c, cx, cy + 5 * k, r - 1), darker(col, 0.35), k=k, hi=False, shade=False)
    shape(ctx, lambda c: circle(c, cx, cy, r - 2), col, k=k, shade=False,
          hi_box=(cx - r * 0.38, cy - r * 0.42, r * 0.34, r * 0.18))
    return cx, cy, r


def _pill_body(ctx, w, h, col, k=1.0):
    x, y, ww, hh = 5 * k, 4 * k, w - 10 * k, h - 19 * k
    shape(ctx, lambda c: rrect(c, x, y + 7 * k, ww, hh, hh / 2), darker(col, 0.35), k=k, hi=False, shade=False)
    shape(ctx, lambda c: rrect(c, x, y, ww, hh, hh / 2), col, k=k, shade=False,
          hi_box=(x + ww * 0.25, y + hh * 0.25, ww * 0.18, hh * 0.1))
    return w / 2, y + hh / 2, hh / 2


def _icon(ctx, path, k=1.0, col=WHITE):
    """White icon with a cocoa outline, so it reads on any button colour."""
    ctx.new_path()
    path(ctx)
    set_rgba(ctx, COCOA)
    ctx.set_line_width(LW * k)
    ctx.stroke_preserve()
    set_rgba(ctx, col)
    ctx.fill()


def _icon_stroke(ctx, path, width, k=1.0, col=WHITE):
    stroke_path(ctx, path, COCOA, width + LW * k * 1.4)
    stroke_path(ctx, path, col, width)


def play_tri(ctx, cx, cy, s):
    def p(c):
        smooth(c, [(cx - s * 0.4, cy - s * 0.6), (cx + s * 0.65, cy), (cx - s * 0.4, cy + s * 0.6)], True, 0.15)
    return p


def arrow_right(cx, cy, s):
    def p(c):
        poly(c, [(cx - s * 0.55, cy - s * 0.2), (cx + s * 0.05, cy - s * 0.2), (cx + s * 0.05, cy - s * 0.5),
                 (cx + s * 0.62, cy), (cx + s * 0.05, cy + s * 0.5), (cx + s * 0.05, cy + s * 0.2),
                 (cx - s * 0.55, cy + s * 0.2)])
    return p


def gear(cx, cy, s):
    def p(c):
        n = 8
        pts = []
        for i in range(n * 4):
            a = i * 2 * math.pi / (n * 4)
            r = s * (0.62 if (i % 4) in (0, 1) else 0.46)
            pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
        poly(c, pts)
        c.new_sub_path()
        c.arc_negative(cx, cy, s * 0.2, 0, -2 * math.pi)
    return p


def house(cx, cy, s):
    def p(c):
        poly(c, [(cx, cy - s * 0.6), (cx + s * 0.62, cy - s * 0.05), (cx + s * 0.42, cy - s * 0.05),
                 (cx + s * 0.42, cy + s * 0.55), (cx + s * 0.12, cy + s * 0.55), (cx + s * 0.12, cy + s * 0.2),
                 (cx - s * 0.12, cy + s * 0.2), (cx - s * 0.12, cy + s * 0.55), (cx - s * 0.42, cy + s * 0.55),
                 (cx - s * 0.42, cy - s * 0.05), (cx - s * 0.62, cy - s * 0.05)])
    return p


def speaker(cx, cy, s):
    def p(c):
        poly(c, [(cx - s * 0.55, cy - s * 0.2), (cx - s * 0.3, cy - s * 0.2), (cx + s * 0.05, cy - s * 0.5),
                 (cx + s * 0.05, cy + s * 0.5), (cx - s * 0.3, cy + s * 0.2), (cx - s * 0.55, cy + s * 0.2)])
    return p


def speaker_icon(ctx, cx, cy, s, on, k=1.0):
    _icon(ctx, speaker(cx - s * 0.12, cy, s), k)
    if on:
        for r in (0.3, 0.52):
            _icon_stroke(ctx, lambda c, r=r: c.arc(cx - s * 0.05, cy, s * r, -0.8, 0.8), s * 0.09, k)
    else:
        _icon_stroke(ctx, lambda c: (c.move_to(cx + s * 0.18, cy - s * 0.22), c.line_to(cx + s * 0.6, cy + s * 0.22)),
                     s * 0.1, k, STRAWBERRY)
        _icon_stroke(ctx, lambda c: (c.move_to(cx + s * 0.6, cy - s * 0.22), c.line_to(cx + s * 0.18, cy + s * 0.22)),
                     s * 0.1, k, STRAWBERRY)


def share_icon(ctx, cx, cy, s, k=1.0):
    pts = [(cx + s * 0.35, cy - s * 0.38), (cx - s * 0.35, cy), (cx + s * 0.35, cy + s * 0.38)]
    _icon_stroke(ctx, lambda c: poly(c, pts, False), s * 0.1, k)
    for (x, y) in pts:
        _icon(ctx, lambda c, x=x, y=y: circle(c, x, y, s * 0.17), k)


def bag_icon(ctx, cx, cy, s, k=1.0):
    _icon_stroke(ctx, lambda c: (c.new_sub_path(), c.arc(cx, cy - s * 0.18, s * 0.22, math.pi, 2 * math.pi)),
                 s * 0.08, k)
    _icon(ctx, lambda c: rrect(c, cx - s * 0.45, cy - s * 0.2, s * 0.9, s * 0.72, s * 0.14), k)
    heart_path(ctx, cx, cy + s * 0.14, s * 0.16)
    set_rgba(ctx, STRAWBERRY)
    ctx.fill()


def envelope_icon(ctx, cx, cy, s, k=1.0):
    _icon(ctx, lambda c: rrect(c, cx - s * 0.5, cy - s * 0.32, s, s * 0.64, s * 0.1), k)
    stroke_path(ctx, lambda c: poly(c, [(cx - s * 0.45, cy - s * 0.26), (cx, cy + s * 0.06), (cx + s * 0.45, cy - s * 0.26)], False),
                COCOA, 4 * k)


def star_icon(ctx, cx, cy, s, col=WHITE, k=1.0):
    _icon(ctx, lambda c: star_path(c, cx, cy + s * 0.04, s * 0.55, s * 0.26, 5, soft=0.25), k, col)


def camera_icon(ctx, cx, cy, s, k=1.0):
    """A chunky toy camera: white body, a big sky-blue lens with a glint, a butter flash."""
    bw, bh = s * 1.12, s * 0.74
    x0, y0 = cx - bw / 2, cy - bh / 2 + s * 0.08
    # the viewfinder hump sits behind the body, so its lower outline is covered
    _icon(ctx, lambda c: rrect(c, cx - s * 0.24, y0 - s * 0.2, s * 0.48, s * 0.32, s * 0.08), k)
    _icon(ctx, lambda c: rrect(c, x0, y0, bw, bh, s * 0.16), k)
    lx, ly, lr = cx, y0 + bh * 0.54, s * 0.27
    _icon(ctx, lambda c: circle(c, lx, ly, lr), k, SKY)
    circle(ctx, lx, ly, lr * 0.52)
    set_rgba(ctx, BLUEBERRY)
    ctx.fill()
    gloss(ctx, lx - lr * 0.32, ly - lr * 0.34, lr * 0.3, lr * 0.17, 0.8)
    circle(ctx, x0 + bw * 0.17, y0 + bh * 0.24, s * 0.065)
    set_rgba(ctx, BUTTER)
    ctx.fill_preserve()
    outline(ctx, k, width=3)


# ---- buttons -----------------------------------------------------------------------------------

def round_button(ctx, w, h, col=MINT, icon='next', on=True):
    cx, cy, r = _round_body(ctx, w, h, col)
    s = r * 1.05
    if icon == 'next':
        _icon(ctx, arrow_right(cx + 2, cy, s))
    elif icon == 'gear':
        _icon(ctx, gear(cx, cy, s))
    elif icon == 'house':
        _icon(ctx, house(cx, cy + 2, s))
    elif icon == 'speaker':
        speaker_icon(ctx, cx, cy, s, on)
    elif icon == 'share':
        share_icon(ctx, cx, cy, s)
    elif icon == 'bag':
        bag_icon(ctx, cx, cy + 4, s)
    elif icon == 'play':
        _icon(ctx, play_tri(ctx, cx + 3, cy, s))
    elif icon == 'camera':
        camera_icon(ctx, cx, cy, s)
    elif icon == 'page':
        # two chevrons: more toppings
        for dx in (-0.2, 0.15):
            _icon_stroke(ctx, lambda c, dx=dx: poly(c, [(cx + dx * s - s * 0.12, cy - s * 0.32), (cx + dx * s + s * 0.2, cy),
                                                         (cx + dx * s - s * 0.12, cy + s * 0.32)], False), s * 0.13)
    elif icon == 'close':
        for a, b in (((-1, -1), (1, 1)), ((1, -1), (-1, 1))):
            _icon_stroke(ctx, lambda c, a=a, b=b: (c.move_to(cx + a[0] * s * 0.3, cy + a[1] * s * 0.3),
                                                   c.line_to(cx + b[0] * s * 0.3, cy + b[1] * s * 0.3)), s * 0.16)


def pill_button(ctx, w, h, col, icon):
    cx, cy, r = _pill_body(ctx, w, h, col)
    s = r * 1.35
    if icon == 'play':
        # about 60 % of the button's height, so the triangle has room all round
        _icon(ctx, play_tri(ctx, cx + r * 0.1, cy, r * 0.98))
    elif icon == 'next':
        _icon(ctx, arrow_right(cx, cy, s))
    elif icon == 'show':
        # sparkle star: see the finished dessert
        star_icon(ctx, cx, cy, s * 1.05, BUTTER)
        for dx, dy, rr in ((-0.95, -0.35, 0.16), (0.95, 0.3, 0.14), (0.75, -0.45, 0.1)):
            _icon(ctx, lambda c, dx=dx, dy=dy, rr=rr: star_path(c, cx + dx * s, cy + dy * s, rr * s * 1.4, rr * s * 0.5, 4), 0.6)
    elif icon == 'rate':
        star_icon(ctx, cx - s * 0.35, cy, s, BUTTER)
        heart_path(ctx, cx + s * 0.5, cy, s * 0.28)
        set_rgba(ctx, WHITE)
        ctx.fill_preserve()
        outline(ctx)
    elif icon == 'mail':
        envelope_icon(ctx, cx, cy, s * 1.1)


def sound_button(ctx, w, h, on=True):
    round_button(ctx, w, h, SKY if on else GREY, 'speaker', on)


# ---- hints -------------------------------------------------------------------------------------

SKIN = mix(CREAM, STRAWBERRY, 0.28)


def pointing_hand(ctx, w, h):
    # fingertip at the top-left corner: the scenes move the picture so that corner points
    ctx.save()
    ctx.translate(w * 0.56, h * 0.6)
    ctx.rotate(math.radians(-36))
    ctx.scale(0.82, 0.82)
    def finger(c):
        rrect(c, -15, -118, 30, 104, 15)
    def fist(c):
        rrect(c, -34, -30, 78, 84, 30)
    shape(ctx, fist, SKIN)
    for i, (dx, dy) in enumerate(((22, -14), (28, 8), (26, 30))):
        shape(ctx, lambda c, dx=dx, dy=dy: rrect(c, dx, dy - 10, 30, 22, 11), SKIN, hi=False, shade=False)
    shape(ctx, finger, SKIN, hi_box=(-6, -96, 4, 14))
    shape(ctx, lambda c: rrect(c, -52, -4, 34, 24, 12), SKIN, hi=False, shade=False)   # thumb
    rrect(ctx, -8, -114, 16, 14, 6)
    set_rgba(ctx, lighter(STRAWBERRY, 0.6))
    ctx.fill()
    # sleeve cuff
    shape(ctx, lambda c: rrect(c, -30, 50, 72, 26, 10), SKY, hi=False)
    ctx.restore()


def hint_circle(ctx, w, h):
    cx, cy = w / 2, h / 2
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, w / 2 - 8)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.05)
    g.add_color_stop_rgba(0.75, BUTTER[0], BUTTER[1], BUTTER[2], 0.35)
    g.add_color_stop_rgba(1, BUTTER[0], BUTTER[1], BUTTER[2], 0.0)
    circle(ctx, cx, cy, w / 2 - 8)
    ctx.set_source(g)
    ctx.fill()
    circle(ctx, cx, cy, w / 2 - 12)
    set_rgba(ctx, COCOA, 0.7)
    ctx.set_line_width(12)
    ctx.stroke()
    circle(ctx, cx, cy, w / 2 - 12)
    set_rgba(ctx, WHITE)
    ctx.set_line_width(7)
    ctx.set_dash([14, 9])
    ctx.stroke()
    ctx.set_dash([])


def cut_arrow(ctx, w, h, upright=False):
    """Dotted cut guide with an arrow head where the swipe should end."""
    if not upright:
        y = h / 2
        _icon_stroke(ctx, lambda c: (c.move_to(w - 14, y), c.line_to(34, y)), 9, 0.8)
        ctx.new_path()
        ctx.move_to(w - 12, y)
        ctx.line_to(40, y)
        set_rgba(ctx, STRAWBERRY)
        ctx.set_line_width(6)
        ctx.set_dash([12, 10])
        ctx.stroke()
        ctx.set_dash([])
        _icon(ctx, lambda c: smooth(c, [(6, y), (36, y - 15), (36, y + 15)], True, 0.1), 0.8)
    else:
        x = w / 2
        _icon_stroke(ctx, lambda c: (c.move_to(x, h - 13), c.line_to(x, 32)), 9, 0.8)
        ctx.new_path()
        ctx.move_to(x, h - 14)
        ctx.line_to(x, 38)
        set_rgba(ctx, STRAWBERRY)
        ctx.set_line_width(6)
        ctx.set_dash([12, 10])
        ctx.stroke()
        ctx.set_dash([])
        _icon(ctx, lambda c: smooth(c, [(x, 9), (x + 14, 36), (x - 14, 36)], True, 0.1), 0.8)


# ---- bars -------------------------------------------------------------------------------------

def bar_frame(ctx, w, h, col=WHITE):
    shape(ctx, lambda c: rrect(c, 4, 4, w - 8, h - 8, (h - 8) / 2), col, shade=False, hi=False)
    rrect(ctx, 12, 12, w - 24, h - 24, (h - 24) / 2)
    set_rgba(ctx, mix(CREAM, COCOA, 0.25))
    ctx.fill()


def bar_fill(ctx, w, h, col=STRAWBERRY):
    # the bar display reveals this picture from the left; it sits inside the frame's slot
    x, y, ww, hh = 12, 12, w - 24, h - 24
    rrect(ctx, x, y, ww, hh, hh / 2)
    ctx.save()
    ctx.clip_preserve()
    set_rgba(ctx, col)
    ctx.fill()
    i = -hh
    while i < w:
        poly(ctx, [(i, y + hh), (i + 12, y + hh), (i + 12 + hh, y), (i + hh, y)])
        set_rgba(ctx, lighter(col, 0.35))
        ctx.fill()
        i += 30
    rrect(ctx, x + 8, y + 3, ww - 16, hh * 0.28, hh * 0.14)
    ctx.set_source_rgba(1, 1, 1, 0.4)
    ctx.fill()
    ctx.restore()


# ---- review prompt -------------------------------------------------------------------------------

def review_panel(ctx, w, h):
    shadow(ctx, w / 2, h - 12, w * 0.45, 10, 0.12)
    shape(ctx, lambda c: rrect(c, 8, 8, w - 16, h - 24, 44), STRAWBERRY)
    shape(ctx, lambda c: rrect(c, 26, 110, w - 52, h - 150, 32), CREAM, hi=False, shade=False, lw=4)
    for i in range(12):
        circle(ctx, 52 + i * (w - 104) / 11, 44, 6)
        set_rgba(ctx, lighter(STRAWBERRY, 0.5))
        ctx.fill()


def review_title(ctx, w, h):
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(h * 0.66)
    text = "Rate Us"
    xb, yb, tw, th, xa, ya = ctx.text_extents(text)
    x = (w - tw) / 2 - xb
    y = (h - th) / 2 - yb
    for dy, col, lw in ((5, COCOA, 12), (0, COCOA, 12)):
        ctx.new_path()
        ctx.move_to(x, y + dy)
        ctx.text_path(text)
        set_rgba(ctx, col)
        ctx.set_line_width(lw)
        ctx.stroke()
    ctx.new_path()
    ctx.move_to(x, y)
    ctx.text_path(text)
    set_rgba(ctx, WHITE)
    ctx.fill()


def review_star(ctx, w, h, on=False):
    cx, cy = w / 2, h / 2 + 2
    if on:
        star_path(ctx, cx, cy, w * 0.5 - 2, w * 0.24, 5, soft=0.28)
        set_rgba(ctx, BUTTER, 0.45)
        ctx.fill()
        shape(ctx, lambda c: star_path(c, cx, cy, w * 0.44, w * 0.21, 5, soft=0.28), BUTTER)
    else:
        shape(ctx, lambda c: star_path(c, cx, cy, w * 0.44, w * 0.21, 5, soft=0.28), mix(CREAM, COCOA, 0.15), hi=False)


# ---- banner band, veil -------------------------------------------------------------------------

def ad_band(ctx, w, h):
    ctx.rectangle(0, 0, w, h)
    set_rgba(ctx, CREAM)
    ctx.fill()
    x = -h
    while x < w:
        poly(ctx, [(x, h), (x + 30, h), (x + 30 + h, 0), (x + h, 0)])
        set_rgba(ctx, lighter(STRAWBERRY, 0.75))
        ctx.fill()
        x += 80
    ctx.rectangle(0, 0, w, 6)
    set_rgba(ctx, mix(COCOA, CREAM, 0.3))
    ctx.fill()


def veil(ctx, w, h):
    ctx.rectangle(0, 0, w, h)
    set_rgba(ctx, darker(COCOA, 0.3), 0.8)
    ctx.fill()


# ---- title emblem (no words) ----------------------------------------------------------------------

def cupcake(ctx, cx, base, s, frost=STRAWBERRY, k=1.0, cherry=True):
    """A big friendly cupcake: pleated cup, swirl of frosting, a cherry."""
    def cup(c):
        poly(c, [(cx - s * 0.55, base - s * 0.55), (cx + s * 0.55, base - s * 0.55), (cx + s * 0.4, base), (cx - s * 0.4, base)])
    shape(ctx, cup, SKY, k=k, hi=False)
    for i in range(1, 5):
        t = i / 5
        xt = cx - s * 0.55 + t * s * 1.1
        xb = cx - s * 0.4 + t * s * 0.8
        stroke_path(ctx, lambda c, xt=xt, xb=xb: (c.move_to(xt, base - s * 0.52), c.line_to(xb, base - 3)), darker(SKY, 0.3), 3 * k)
    for i, (wd, yy) in enumerate(((0.68, 0.55), (0.52, 0.82), (0.34, 1.05))):
        def sw(c, wd=wd, yy=yy):
            y = base - s * yy
            c.move_to(cx - s * wd, y)
            c.curve_to(cx - s * wd - s * 0.1, y - s * 0.32, cx + s * wd + s * 0.1, y - s * 0.32, cx + s * wd, y)
            c.curve_to(cx + s * wd * 0.4, y + s * 0.08, cx - s * wd * 0.4, y + s * 0.08, cx - s * wd, y)
            c.close_path()
        shape(ctx, sw, frost, k=k, shade=False)
    for i, col in enumerate([BUTTER, MINT, SKY, WHITE, BLUEBERRY, BUTTER, MINT]):
        a = -2.6 + i * 0.35
        x = cx + math.cos(a) * s * 0.45
        y = base - s * 0.8 + math.sin(a) * s * 0.18
        stroke_path(ctx, lambda c, x=x, y=y, a=a: (c.move_to(x - 4 * k, y), c.line_to(x + 4 * k, y - 3 * k)), col, 4 * k)
    if cherry:
        stroke_path(ctx, lambda c: (c.move_to(cx, base - s * 1.32), c.curve_to(cx + s * 0.05, base - s * 1.5, cx + s * 0.15, base - s * 1.58, cx + s * 0.26, base - s * 1.62)),
                    LEAF, 5 * k)
        shape(ctx, lambda c: circle(c, cx, base - s * 1.26, s * 0.14), RED, k=k)


def title_emblem(ctx, w, h):
    # ribbon with a cupcake and a whisk and spoon: a title that needs no reading
    def ribbon(c):
        c.move_to(24, 120)
        c.curve_to(w * 0.3, 90, w * 0.7, 90, w - 24, 120)
        c.line_to(w - 50, 150)
        c.line_to(w - 16, 176)
        c.curve_to(w * 0.7, 150, w * 0.3, 150, 16, 176)
        c.line_to(50, 150)
        c.close_path()
    shape(ctx, ribbon, STRAWBERRY)
    for i in range(9):
        t = (i + 0.5) / 9
        x = 40 + t * (w - 80)
        y = 132 + 22 * (2 * t - 1) ** 2 - 6
        star_path(ctx, x, y, 9, 4, 5, soft=0.2)
        set_rgba(ctx, WHITE, 0.9)
        ctx.fill()
    cupcake(ctx, w / 2, 140, 80, STRAWBERRY)
    for (x, y, r) in ((70, 50, 18), (w - 80, 48, 22), (130, 24, 10), (w - 140, 22, 12)):
        shape(ctx, lambda c, x=x, y=y, r=r: star_path(c, x, y, r, r * 0.45, 5, soft=0.2), BUTTER, hi=False)

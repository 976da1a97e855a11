"""Ingredients and what they turn into: eggs, sugar, butter, milk, flour, batter, streams."""
import math
import cairo
from common import *
import layout as L

MILK = (1.0, 1.0, 0.985)
MELT = mix(BUTTER, CARAMEL, 0.18)
ICING = lighter(STRAWBERRY, 0.45)


# ---- items on the counter ---------------------------------------------------------------------

def wooden_spoon(ctx, w, h):
    shadow(ctx, w * 0.5, h - 10, w * 0.36, 7)
    wood = mix(CARAMEL, BUTTER, 0.35)
    ctx.save()
    ctx.translate(w / 2, h / 2 - 4)
    ctx.rotate(math.radians(40))
    shape(ctx, lambda c: rrect(c, -9, -66, 18, 92, 9), wood, shade=False)
    shape(ctx, lambda c: ellipse(c, 0, 40, 25, 32), wood)
    ellipse(ctx, 0, 42, 15, 21)
    set_rgba(ctx, darker(wood, 0.12))
    ctx.fill()
    circle(ctx, 0, -56, 4)
    set_rgba(ctx, COCOA)
    ctx.fill()
    ctx.restore()


def _bag(ctx, w, h, col, emblem):
    shadow(ctx, w / 2, h - 8, w * 0.4, 7)
    x0, x1, top, bot = 10, w - 10, 22, h - 12
    def body(c):
        c.move_to(x0 + 6, top)
        c.line_to(x1 - 6, top)
        c.curve_to(x1 + 2, top + 40, x1, bot - 20, x1 - 4, bot - 6)
        c.curve_to(x1 - 8, bot, x0 + 8, bot, x0 + 4, bot - 6)
        c.curve_to(x0, bot - 20, x0 - 2, top + 40, x0 + 6, top)
        c.close_path()
    shape(ctx, body, col)
    # folded-open top with the powder showing
    shape(ctx, lambda c: ellipse(c, w / 2, top, (x1 - x0) / 2 - 6, 9), WHITE, hi=False, shade=False, lw=4)
    ellipse(ctx, w / 2, top - 1, (x1 - x0) / 2 - 14, 5)
    set_rgba(ctx, lighter(CREAM, 0.4))
    ctx.fill()
    # label
    lx, ly, lw_, lh = x0 + 14, top + 30, x1 - x0 - 28, (bot - top) * 0.5
    shape(ctx, lambda c: rrect(c, lx, ly, lw_, lh, 14), WHITE, hi=False, shade=False, lw=4)
    emblem(ctx, lx + lw_ / 2, ly + lh / 2, min(lw_, lh))


def _wheat(ctx, cx, cy, s):
    stroke_path(ctx, lambda c: (c.move_to(cx, cy + s * 0.42), c.line_to(cx, cy - s * 0.32)), CARAMEL, 4)
    for i in range(4):
        y = cy - s * 0.3 + i * s * 0.15
        for side in (-1, 1):
            ctx.save()
            ctx.translate(cx + side * s * 0.1, y)
            ctx.rotate(side * 0.6)
            ellipse(ctx, 0, 0, s * 0.07, s * 0.12)
            ctx.restore()
            set_rgba(ctx, mix(BUTTER, CARAMEL, 0.4))
            ctx.fill_preserve()
            outline(ctx, 0.5)


def _cubes(ctx, cx, cy, s):
    for (dx, dy) in ((-0.2, 0.12), (0.2, 0.12), (0.0, -0.18)):
        x, y, a = cx + dx * s, cy + dy * s, s * 0.17
        shape(ctx, lambda c, x=x, y=y, a=a: rrect(c, x - a, y - a, 2 * a, 2 * a, 4), WHITE, lw=3.5)
        stroke_path(ctx, lambda c, x=x, y=y, a=a: (c.move_to(x - a + 3, y - a * 0.2), c.line_to(x + a - 3, y - a * 0.2)),
                    GREY, 2)


def _sparkle_emblem(ctx, cx, cy, s):
    star_path(ctx, cx, cy, s * 0.32, s * 0.14, 5, soft=0.35)
    set_rgba(ctx, BUTTER)
    ctx.fill_preserve()
    outline(ctx, 0.7)
    for (dx, dy, r) in ((-0.3, -0.25, 0.06), (0.32, 0.2, 0.05), (0.28, -0.3, 0.04)):
        circle(ctx, cx + dx * s, cy + dy * s, r * s)
        set_rgba(ctx, SKY)
        ctx.fill()


def flour_bag(ctx, w, h):
    _bag(ctx, w, h, CREAM, _wheat)


def sugar_bag(ctx, w, h):
    _bag(ctx, w, h, STRAWBERRY, _cubes)


def powder_tin(ctx, w, h):
    # a round tin of baking powder: white powder, a sparkle on the label
    shadow(ctx, w / 2, h - 8, w * 0.4, 7)
    x0, x1, top, bot = 12, w - 12, 26, h - 14
    def body(c):
        c.move_to(x0, top)
        c.line_to(x0, bot - 8)
        c.curve_to(x0, bot + 4, x1, bot + 4, x1, bot - 8)
        c.line_to(x1, top)
        c.close_path()
    shape(ctx, body, MINT)
    shape(ctx, lambda c: rrect(c, x0 + 8, top + 26, x1 - x0 - 16, bot - top - 46, 12), WHITE, hi=False, shade=False, lw=4)
    _sparkle_emblem(ctx, w / 2, (top + 26 + bot - 20) / 2, bot - top - 46)
    shape(ctx, lambda c: ellipse(c, w / 2, top, (x1 - x0) / 2, 11), lighter(MINT, 0.3), hi=False, shade=False)
    ellipse(ctx, w / 2, top, (x1 - x0) / 2 - 8, 6)
    set_rgba(ctx, WHITE)
    ctx.fill()


def milk_carton(ctx, w, h):
    shadow(ctx, w / 2, h - 8, w * 0.4, 7)
    x0, x1, roof, shoulder, bot = 14, w - 14, 10, 44, h - 14
    cx = w / 2
    shape(ctx, lambda c: rrect(c, x0, shoulder, x1 - x0, bot - shoulder, 10), WHITE)
    def top(c):
        poly(c, [(x0, shoulder + 2), (cx - 10, roof + 12), (cx + 10, roof + 12), (x1, shoulder + 2)])
    shape(ctx, top, SKY, hi=False)
    shape(ctx, lambda c: rrect(c, cx - 14, roof, 28, 14, 4), SKY, hi=False, shade=False, lw=4)
    # cow spots and a blue wave: milk without words
    for (dx, dy, rx, ry) in ((-0.22, 0.2, 11, 8), (0.2, 0.05, 8, 6), (0.12, 0.38, 9, 7)):
        ellipse(ctx, cx + dx * (x1 - x0), shoulder + dy * (bot - shoulder) + 10, rx, ry)
        set_rgba(ctx, COCOA)
        ctx.fill()
    def wave(c):
        y = bot - 34
        c.move_to(x0, y)
        c.curve_to(x0 + 25, y - 12, x1 - 40, y + 12, x1, y - 4)
        c.line_to(x1, bot - 10)
        c.curve_to(x1, bot, x1, bot, x1 - 10, bot)
        c.line_to(x0 + 10, bot)
        c.curve_to(x0, bot, x0, bot, x0, bot - 10)
        c.close_path()
    flat(ctx, wave, SKY)
    ctx.new_path()
    rrect(ctx, x0, shoulder, x1 - x0, bot - shoulder, 10)
    outline(ctx)


# ---- eggs ---------------------------------------------------------------------------------------

EGG = mix(CREAM, CARAMEL, 0.12)


def _egg_path(ctx, cx, cy, rx, ry):
    ctx.move_to(cx, cy - ry)
    ctx.curve_to(cx + rx * 0.75, cy - ry, cx + rx, cy + ry * 0.1, cx + rx, cy + ry * 0.3)
    ctx.curve_to(cx + rx, cy + ry * 0.8, cx + rx * 0.55, cy + ry, cx, cy + ry)
    ctx.curve_to(cx - rx * 0.55, cy + ry, cx - rx, cy + ry * 0.8, cx - rx, cy + ry * 0.3)
    ctx.curve_to(cx - rx, cy + ry * 0.1, cx - rx * 0.75, cy - ry, cx, cy - ry)
    ctx.close_path()


def egg(ctx, w, h):
    shadow(ctx, w / 2, h - 6, w * 0.36, 5)
    shape(ctx, lambda c: _egg_path(c, w / 2, h / 2 - 3, w / 2 - 5, h / 2 - 8), EGG)


def egg_stand(ctx, w, h):
    """An egg carton: the eggs stand in its cups. The eggs are drawn after the carton, so each
    cup is a hollow in the tray's top around where an egg's foot lands: its dark inside shows
    round the foot and its lit front rim below it, and the front wall starts just under the
    front row."""
    homes = ((167, 255), (155, 225), (245, 250), (238, 220))
    # where each egg's foot is (the egg picture's shape ends 29 below its centre)
    feet = [L.to_img((197, 223), (w, h), x, y - 29) for (x, y) in homes]
    card = mix(CREAM, CARAMEL, 0.3)
    front_top = max(fy for _, fy in feet) + 9
    shadow(ctx, w / 2, h - 7, w * 0.46, 7)
    # open lid standing behind the eggs
    shape(ctx, lambda c: rrect(c, 14, 4, w - 28, 40, 14), lighter(card, 0.2), hi=False)
    heart_path(ctx, w / 2, 24, 10)
    set_rgba(ctx, STRAWBERRY)
    ctx.fill()
    # the tray's top, seen from a little above
    def top(c):
        rrect(c, 6, 38, w - 12, front_top - 30, 18)
    shape(ctx, top, card, hi=False)
    # back row first, so the front row's hollows overlap it as the eggs do
    for (fx, fy) in sorted(feet, key=lambda f: f[1]):
        ellipse(ctx, fx, fy - 3, 31, 12)
        set_rgba(ctx, darker(card, 0.3))
        ctx.fill_preserve()
        outline(ctx, 0.6)
        # the cup's inside darkens towards the egg, its front rim catches the light
        ctx.save()
        ellipse(ctx, fx, fy - 3, 31, 12)
        ctx.clip()
        ellipse(ctx, fx, fy - 7, 24, 8)
        set_rgba(ctx, darker(card, 0.5))
        ctx.fill()
        ctx.restore()
        ctx.new_path()
        ctx.save()
        ctx.translate(fx, fy - 3)
        ctx.scale(1, 12 / 31)
        ctx.arc(0, 0, 31 - 3, math.radians(25), math.radians(155))
        ctx.restore()
        set_rgba(ctx, lighter(card, 0.35))
        ctx.set_line_width(3)
        ctx.stroke()
    # the scalloped front wall, one bump a cup
    def front(c):
        c.move_to(8, front_top)
        n = 4
        for i in range(n):
            x0 = 8 + (w - 16) * i / n
            x1 = 8 + (w - 16) * (i + 1) / n
            c.curve_to(x0 + 4, h - 6, x1 - 4, h - 6, x1, front_top)
        c.close_path()
    shape(ctx, front, darker(card, 0.06), hi=False, shade=False)


def _shell_half(ctx, cx, cy, rx, ry, top=True, ang=0.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(ang)
    def p(c):
        if top:
            c.move_to(-rx, 0)
            c.curve_to(-rx, -ry * 0.9, -rx * 0.5, -ry * 1.3, 0, -ry * 1.3)
            c.curve_to(rx * 0.5, -ry * 1.3, rx, -ry * 0.9, rx, 0)
        else:
            c.move_to(rx, 0)
            c.curve_to(rx, ry * 0.9, rx * 0.5, ry, 0, ry)
            c.curve_to(-rx * 0.5, ry, -rx, ry * 0.9, -rx, 0)
        # zig-zag break
        n = 6
        for i in range(n + 1):
            x = (rx - 2 * rx * i / n) * (1 if top else -1)
            y = (-6 if i % 2 else 4) * (1 if top else -1) * 0.8
            c.line_to(x, y)
        c.close_path()
    shape(ctx, p, EGG, shade=False)
    ctx.restore()


def _yolk_blob(ctx, cx, cy, s=1.0, drip=0.0):
    def white(c):
        smooth(c, [(cx - 24 * s, cy + 2 * s), (cx - 12 * s, cy - 13 * s), (cx + 6 * s, cy - 14 * s - drip),
                   (cx + 25 * s, cy - 2 * s), (cx + 16 * s, cy + 12 * s), (cx - 10 * s, cy + 13 * s)], True, 0.9)
    shape(ctx, white, WHITE, lw=4, shade=False, hi=False)
    shape(ctx, lambda c: circle(c, cx + 1 * s, cy, 11 * s), mix(BUTTER, CARAMEL, 0.35), lw=3.5, shade=False,
          hi_box=(cx - 3 * s, cy - 4 * s, 4 * s, 2.5 * s))


def egg_crack(ctx, w, h, frame=1):
    cx = w / 2
    if frame == 1:
        shape(ctx, lambda c: _egg_path(c, cx, 52, 30, 38), EGG)
        pts = [(cx - 29, 54), (cx - 18, 46), (cx - 9, 58), (cx, 47), (cx + 10, 58), (cx + 19, 46), (cx + 29, 54)]
        stroke_path(ctx, lambda c: poly(c, pts, False), COCOA, 4)
        for s_ in (-1, 1):
            stroke_path(ctx, lambda c, s_=s_: (c.move_to(cx + s_ * 42, 30), c.line_to(cx + s_ * 52, 22)), COCOA, 4)
            stroke_path(ctx, lambda c, s_=s_: (c.move_to(cx + s_ * 44, 52), c.line_to(cx + s_ * 56, 52)), COCOA, 4)
    elif frame == 2:
        # shell opens; egg white and yolk slide out
        _yolk_blob(ctx, cx, 92, 0.9, drip=10)
        _shell_half(ctx, cx - 8, 48, 30, 30, True, -0.45)
        _shell_half(ctx, cx + 8, 58, 30, 36, False, 0.5)
    else:
        _yolk_blob(ctx, cx, h - 22, 1.0)
        stroke_path(ctx, lambda c: (c.move_to(cx, 50), c.curve_to(cx - 2, 80, cx + 2, 100, cx, h - 38)), WHITE, 7)
        _shell_half(ctx, cx - 30, 44, 24, 24, True, -0.9)
        _shell_half(ctx, cx + 30, 46, 24, 28, False, 0.9)


def egg_in_bowl(ctx, w, h):
    # cracked egg lying in the bowl: drawn high in its box so it shows above the bowl's front rim
    _yolk_blob(ctx, w / 2, 26, 1.15)


# ---- butter ---------------------------------------------------------------------------------

def butter_block(ctx, w, h):
    x0, x1, y0, y1, d = 6, w - 6, 8, h - 6, 14
    top = [(x0 + d, y0), (x1, y0), (x1 - d, y0 + d), (x0, y0 + d)]
    shape(ctx, lambda c: rrect(c, x0, y0 + d, x1 - x0 - d, y1 - y0 - d, 5), BUTTER, hi=False)
    shape(ctx, lambda c: poly(c, [(x1 - d, y0 + d), (x1, y0), (x1, y1 - d), (x1 - d, y1)]), darker(BUTTER, 0.12), hi=False, shade=False)
    shape(ctx, lambda c: poly(c, top), lighter(BUTTER, 0.35), hi=False, shade=False)
    gloss(ctx, x0 + 16, y0 + d + 10, 9, 4, 0.35, rot=0)


def _pool(ctx, cx, cy, rx, ry, col, wob=0.06, seed=1, line=True):
    R = Rand(seed)
    n = 14
    pts = []
    for i in range(n):
        a = i * 2 * math.pi / n
        f = 1 + R.uni(-wob, wob)
        pts.append((cx + math.cos(a) * rx * f, cy + math.sin(a) * ry * f))
    def p(c):
        smooth(c, pts, True, 0.9)
    flat(ctx, p, col)
    if line:
        stroke_path(ctx, p, darker(col, 0.45), 3)
    return p


def butter_melt(ctx, w, h, frame=1):
    cx, cy = L.SURFACE_MELT
    f = [0.08, 0.25, 0.45, 0.65, 0.84, 1.0][frame - 1]
    rx, ry = 108 * f, 29 * max(f, 0.3)
    p = _pool(ctx, cx, cy, rx, ry, MELT, 0.08 if f < 1 else 0.03, seed=frame)
    ctx.save()
    ctx.new_path()
    p(ctx)
    ctx.clip()
    gloss(ctx, cx - rx * 0.4, cy - ry * 0.35, rx * 0.3, ry * 0.18, 0.4, rot=0)
    ctx.restore()
    if frame <= 4:
        # the last bit of the butter block still melting in the middle
        s = [16, 13, 9, 5][frame - 1]
        shape(ctx, lambda c: rrect(c, cx - s * 1.4, cy - s * 1.2, s * 2.8, s * 1.6, s * 0.5), BUTTER, lw=3.5, shade=False)


def milk_in_bowl(ctx, w, h, frame=1):
    cx, cy = L.SURFACE_L2
    f = [0.12, 0.3, 0.5, 0.7, 0.88, 1.0][frame - 1]
    rx, ry = 108 * f, 31 * max(f, 0.35)
    p = _pool(ctx, cx, cy, rx, ry, MILK, 0.06 if f < 1 else 0.02, seed=10 + frame)
    ctx.save()
    ctx.new_path()
    p(ctx)
    ctx.clip()
    ellipse(ctx, cx + rx * 0.1, cy + ry * 0.25, rx * 0.9, ry * 0.6)
    set_rgba(ctx, mix(MILK, SKY, 0.12))
    ctx.fill()
    # ripples where the stream lands
    for r in (0.25, 0.5):
        ellipse(ctx, cx - rx * 0.35, cy - ry * 0.1, rx * r * 0.5, ry * r * 0.5)
        set_rgba(ctx, mix(MILK, SKY, 0.3))
        ctx.set_line_width(2)
        ctx.stroke()
    ctx.restore()


# ---- batter in bowls -------------------------------------------------------------------------

def _surface(ctx, cx, cy, rx, ry, base):
    def p(c):
        c.move_to(cx - rx, cy)
        c.curve_to(cx - rx, cy - ry * 1.33, cx + rx, cy - ry * 1.33, cx + rx, cy)
        c.curve_to(cx + rx + 4, cy + 40, cx - rx - 4, cy + 40, cx - rx, cy)
        c.close_path()
    flat(ctx, p, darker(base, 0.08))
    ellipse(ctx, cx, cy, rx, ry)
    set_rgba(ctx, base)
    ctx.fill()
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, math.pi, 2 * math.pi)
    ctx.restore()
    set_rgba(ctx, darker(base, 0.4))
    ctx.set_line_width(3)
    ctx.stroke()


def _swirl(ctx, cx, cy, rx, ry, col, turns=1.6, width=6, alpha=1.0, phase=0.0):
    ctx.new_path()
    n = 60
    for i in range(n + 1):
        t = i / n
        a = phase + t * turns * 2 * math.pi
        r = 0.15 + 0.7 * t
        x, y = cx + math.cos(a) * rx * r, cy + math.sin(a) * ry * r
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    set_rgba(ctx, col, alpha)
    ctx.set_line_width(width)
    ctx.stroke()


def batter_mix(ctx, w, h, level=2, step=1):
    """Mixing progress in a bowl: from streaky to smooth golden batter."""
    cx, cy = L.SURFACE_L2 if level == 2 else L.SURFACE_L3
    rx, ry = 110, 31 if level == 2 else 29
    if level == 2:
        bases = [mix(MILK, BATTER, 0.3), mix(MILK, BATTER, 0.55), mix(MILK, BATTER, 0.78), BATTER, mix(BATTER, MILK, 0.1)]
        streak = [BATTER, BATTER, lighter(BATTER, 0.45), lighter(BATTER, 0.35), lighter(BATTER, 0.4)]
    else:
        bases = [mix(WHITE, BATTER, 0.35), mix(WHITE, BATTER, 0.6), mix(WHITE, BATTER, 0.82), BATTER, BATTER]
        streak = [mix(CREAM, WHITE, 0.5), WHITE, lighter(BATTER, 0.45), lighter(BATTER, 0.35), lighter(BATTER, 0.4)]
    base = bases[step - 1]
    _surface(ctx, cx, cy, rx, ry, base)
    ctx.save()
    ellipse(ctx, cx, cy, rx - 3, ry - 3)
    ctx.clip()
    if step <= 2:
        R = Rand(step * 3 + level)
        for i in range(7 - step * 2):
            ex, ey = cx + R.uni(-rx * 0.7, rx * 0.7), cy + R.uni(-ry * 0.5, ry * 0.5)
            ellipse(ctx, ex, ey, R.uni(10, 18), R.uni(4, 7))
            set_rgba(ctx, streak[step - 1], 0.9)
            ctx.fill()
    _swirl(ctx, cx, cy, rx * 0.9, ry * 0.9, streak[step - 1], turns=1.4 + 0.3 * step,
           width=7 - step, alpha=0.9, phase=step)
    gloss(ctx, cx - rx * 0.45, cy - ry * 0.4, rx * 0.18, ry * 0.14, 0.35, rot=0)
    ctx.restore()


def flour_heap(ctx, w, h, kind=1):
    cx, base = L.HEAP_CX, 72
    # 1 flour, 2 sugar, 3 the two stirred together: the dry mix Level 1 ends with and Level 3's
    # big bowl starts with (the batter is made only when Level 2's wet mix is poured onto it)
    bw, top, col = {1: (92, 8, WHITE), 2: (78, 16, lighter(BUTTER, 0.55)),
                    3: (92, 8, mix(WHITE, BUTTER, 0.16))}[kind]
    def dome(c):
        c.move_to(cx - bw, base + 6)
        c.curve_to(cx - bw * 1.0, base - 24, cx - bw * 0.6, top, cx, top)
        c.curve_to(cx + bw * 0.6, top, cx + bw * 1.0, base - 24, cx + bw, base + 6)

    def heap(c):
        dome(c)
        # no flat base: the heap's foot curves down and away, as a mound settled in the bowl
        c.curve_to(cx + bw * 0.55, base + 16, cx - bw * 0.55, base + 16, cx - bw, base + 6)
        c.close_path()
    shape(ctx, heap, col, line=False, shade_dir=(-0.05, -0.08))
    # only the dome is outlined; the foot fades into what lies below
    ctx.save()
    ctx.new_path()
    heap(ctx)
    ctx.clip()
    g = cairo.LinearGradient(0, base - 2, 0, base + 14)
    g.add_color_stop_rgba(0, *col, 0)
    g.add_color_stop_rgba(1, *darker(col, 0.1), 0.6)
    ctx.set_source(g)
    ctx.paint()
    ctx.restore()
    ctx.new_path()
    dome(ctx)
    outline(ctx, width=4)
    R = Rand(kind)
    for i in range(14):
        x = cx + R.uni(-bw * 0.6, bw * 0.6)
        y = R.uni(top + 20, base)
        circle(ctx, x, y, 1.8)
        set_rgba(ctx, darker(col, 0.12))
        ctx.fill()
    if kind == 3:
        # the spoon's track round the top, and sugar glinting in the flour
        def track(c):
            c.save()
            c.translate(cx, top + 30)
            c.scale(1, 0.3)
            c.arc(0, 0, bw * 0.5, math.pi * 0.1, math.pi * 0.9)
            c.restore()
        stroke_path(ctx, track, darker(col, 0.14), 3)
        for i in range(10):
            x = cx + R.uni(-bw * 0.55, bw * 0.55)
            y = R.uni(top + 16, base - 4)
            star_path(ctx, x, y, 3.2, 1.3, n=4)
            set_rgba(ctx, WHITE)
            ctx.fill()


# ---- streams ----------------------------------------------------------------------------------

def _stream(ctx, pts, length, width, col, splash=False, line=True):
    """A pour stream along a polyline, cut to `length` (0..1), with a round drop at its head."""
    seg = []
    tot = 0.0
    for a, b in zip(pts, pts[1:]):
        d = math.hypot(b[0] - a[0], b[1] - a[1])
        seg.append((a, b, d))
        tot += d
    want = tot * length
    path = [pts[0]]
    acc = 0.0
    for a, b, d in seg:
        if acc + d >= want:
            t = (want - acc) / d
            path.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
            break
        path.append(b)
        acc += d
    head = path[-1]

    def body(c):
        smooth(c, path, False, 0.8) if len(path) > 2 else poly(c, path, False)
    # outline first, then the fill over it, so the stream reads as one soft ribbon
    if line:
        stroke_path(ctx, body, COCOA, width + 8)
        circle(ctx, head[0], head[1] + 2, width * 0.75 + 4)
        set_rgba(ctx, COCOA)
        ctx.fill()
    stroke_path(ctx, body, col, width)
    circle(ctx, head[0], head[1] + 2, width * 0.75)
    set_rgba(ctx, col)
    ctx.fill()
    # start blob at the lip
    ellipse(ctx, pts[0][0], pts[0][1], width * 0.9, width * 0.6)
    set_rgba(ctx, col)
    ctx.fill()
    stroke_path(ctx, lambda c: smooth(c, path, False, 0.8) if len(path) > 2 else poly(c, path, False),
                WHITE, max(2, width * 0.22), alpha=0.45)
    if splash:
        hx, hy = head
        for dx, dy in ((-16, -8), (14, -10), (-8, -16), (20, 0), (-22, 2)):
            circle(ctx, hx + dx, hy + dy, 4.5)
            set_rgba(ctx, COCOA)
            ctx.fill()
            circle(ctx, hx + dx, hy + dy, 2.8)
            set_rgba(ctx, col)
            ctx.fill()


MILK_PATH = [(23, 30), (46, 40), (70, 64), (88, 100), (97, 138), (100, 168)]
FLOW_PATH = [(66, 98), (68, 118), (64, 140), (61, 160), (60, 176)]
CREAM_PATH = [(50, 46), (74, 60), (92, 86), (100, 118), (102, 152)]


def milk_drop(ctx, w, h, frame=1):
    _stream(ctx, MILK_PATH, [0.2, 0.45, 0.75, 1.0][frame - 1], 14, MILK, splash=(frame == 4))


def color_flow(ctx, w, h, frame=1):
    # drawn light so that the scene's tint colours it
    _stream(ctx, FLOW_PATH, [0.35, 0.7, 1.0][frame - 1], 18, lighter(CREAM, 0.3), splash=(frame == 3))


def cream_drop(ctx, w, h, frame=1):
    _stream(ctx, CREAM_PATH, [0.25, 0.5, 0.78, 1.0][frame - 1], 18, CHOCOLATE, splash=(frame == 4))


def cream_in_bowl(ctx, w, h):
    # the scene puts this picture's centre 13 px below the bowl's rim
    cx, cy = w / 2 - 2, h / 2 - 13
    ellipse(ctx, cx, cy, 86, 18)
    set_rgba(ctx, CHOCOLATE)
    ctx.fill_preserve()
    set_rgba(ctx, darker(CHOCOLATE, 0.4))
    ctx.set_line_width(3)
    ctx.stroke()
    def swirl(c):
        c.move_to(cx - 40, cy + 4)
        c.curve_to(cx - 34, cy - 14, cx + 34, cy - 14, cx + 40, cy + 4)
        c.close_path()
    shape(ctx, swirl, lighter(CHOCOLATE, 0.12), lw=3, shade=False, line_color=darker(CHOCOLATE, 0.4))
    _swirl(ctx, cx, cy, 70, 14, lighter(CHOCOLATE, 0.35), 1.5, 4, 0.9)
    gloss(ctx, cx - 30, cy - 8, 12, 3, 0.4, rot=0)


# ---- cake pieces ------------------------------------------------------------------------------

def cake_piece(ctx, w, h, n=1):
    R = Rand(100 + n)
    cx, cy = w / 2, h / 2 + 2
    s = 12 + (n % 3) * 1.2
    ang = R.uni(-0.35, 0.35)
    # a piece of the cupcakes Level 4 cut: crumb inside, the golden top on one face
    sponge = lighter(BUTTER, 0.15)
    crust = CUPCAKE_TOP
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(ang)
    if n in (4, 9):
        # a round crumb
        shape(ctx, lambda c: smooth(c, [(-s, 2), (-s * 0.4, -s), (s * 0.7, -s * 0.8), (s, s * 0.3), (0, s)], True, 0.9),
              sponge, lw=3.5)
        circle(ctx, -3, 0, 2)
        set_rgba(ctx, darker(sponge, 0.25))
        ctx.fill()
    else:
        d = s * 0.55
        shape(ctx, lambda c: rrect(c, -s, -s + d, 2 * s - d, 2 * s - d, 4), sponge, lw=3.5, hi=False)
        shape(ctx, lambda c: poly(c, [(-s, -s + d), (-s + d, -s), (s, -s), (s - d, -s + d)]), crust, lw=3.5, hi=False, shade=False)
        shape(ctx, lambda c: poly(c, [(s - d, -s + d), (s, -s), (s, s - d), (s - d, s)]), darker(sponge, 0.1), lw=3.5, hi=False, shade=False)
        for i in range(3):
            circle(ctx, R.uni(-s + 4, s - d - 4), R.uni(-s + d + 4, s - 4), 1.6)
            set_rgba(ctx, darker(sponge, 0.3))
            ctx.fill()
        if n in (3, 7):
            # a scrap of the pink paper cup still on it
            shape(ctx, lambda c: poly(c, [(-s, s - 5), (s - d, s - 5), (s - d, s), (-s, s)]),
                  lighter(STRAWBERRY, 0.35), lw=2.5, hi=False, shade=False)
    ctx.restore()


# ---- utensils hanging above the screen --------------------------------------------------------

def hanging_utensil(ctx, w, h, n=1):
    cx = w / 2
    circle(ctx, cx, 14, 9)
    outline(ctx)
    stroke_path(ctx, lambda c: (c.move_to(cx, 22), c.line_to(cx, 118)), COCOA, 16)
    stroke_path(ctx, lambda c: (c.move_to(cx, 22), c.line_to(cx, 118)), [STRAWBERRY, MINT, SKY, BUTTER, BLUEBERRY][n - 1], 8)
    kind = n
    if kind == 1:   # ladle
        shape(ctx, lambda c: ellipse(c, cx, 150, 40, 32), STEEL)
    elif kind == 2:  # spatula
        shape(ctx, lambda c: rrect(c, cx - 32, 116, 64, 70, 16), STEEL)
    elif kind == 3:  # whisk
        for wd in (14, 26, 38):
            stroke_path(ctx, lambda c, wd=wd: (c.move_to(cx, 112), c.curve_to(cx - wd, 140, cx - wd, 190, cx, 192),
                                               c.curve_to(cx + wd, 190, cx + wd, 140, cx, 112)), COCOA, 7)
            stroke_path(ctx, lambda c, wd=wd: (c.move_to(cx, 112), c.curve_to(cx - wd, 140, cx - wd, 190, cx, 192),
                                               c.curve_to(cx + wd, 190, cx + wd, 140, cx, 112)), STEEL, 3)
    elif kind == 4:  # spoon
        shape(ctx, lambda c: ellipse(c, cx, 152, 30, 40), mix(CARAMEL, BUTTER, 0.35))
    else:           # little pan
        shape(ctx, lambda c: ellipse(c, cx, 156, 52, 36), darker(STEEL, 0.2))
        ellipse(ctx, cx, 152, 40, 26)
        set_rgba(ctx, darker(STEEL, 0.4))
        ctx.fill()

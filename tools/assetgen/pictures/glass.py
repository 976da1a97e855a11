"""The serving glass, its ten layers, every topping of the side panel and the panel icons."""
import math
from common import *
import layout as L

GLASS_TINT = mix(SKY, WHITE, 0.35)


def _G(x, y):
    return L.to_img(L.GLASS_POS, L.GLASS_SIZE, x, y)


def _cup(ctx, inner=False):
    """Outline of the cup of the glass (outer wall or inner wall)."""
    x0, x1 = (L.GLASS_IN_X0, L.GLASS_IN_X1) if inner else (L.GLASS_IN_X0 - 8, L.GLASS_IN_X1 + 8)
    yb = L.GLASS_BOTTOM_Y if inner else L.GLASS_BOTTOM_Y - 10
    r = 28 if inner else 36
    a = _G(x0, L.GLASS_RIM_Y)
    b = _G(x1, yb)
    ctx.move_to(a[0], a[1])
    ctx.line_to(a[0], b[1] - r)
    ctx.curve_to(a[0], b[1], a[0], b[1], a[0] + r, b[1])
    ctx.line_to(b[0] - r, b[1])
    ctx.curve_to(b[0], b[1], b[0], b[1], b[0], b[1] - r)
    ctx.line_to(b[0], a[1])


def glass_back(ctx, w, h):
    cx, ry = _G(543, L.GLASS_RIM_Y)
    ctx.new_path()
    _cup(ctx, inner=True)
    ctx.close_path()
    set_rgba(ctx, GLASS_TINT, 0.35)
    ctx.fill()
    # the back half of the rim, seen through the glass
    rx = (L.GLASS_IN_X1 - L.GLASS_IN_X0) / 2 + 8
    ctx.save()
    ctx.translate(cx, ry)
    ctx.scale(rx, 12)
    ctx.arc(0, 0, 1, math.pi, 2 * math.pi)
    ctx.restore()
    set_rgba(ctx, mix(COCOA, SKY, 0.35))
    ctx.set_line_width(4)
    ctx.stroke()


def glass_front(ctx, w, h):
    cx, ry = _G(543, L.GLASS_RIM_Y)
    rx = (L.GLASS_IN_X1 - L.GLASS_IN_X0) / 2 + 8
    # stem and foot
    top = _G(543, L.GLASS_BOTTOM_Y - 10)[1]
    shape(ctx, lambda c: ellipse(c, cx, h - 22, 80, 16), GLASS_TINT, hi=False)
    shape(ctx, lambda c: (c.move_to(cx - 20, top - 2), c.curve_to(cx - 12, top + 30, cx - 14, h - 40, cx - 30, h - 24),
                          c.line_to(cx + 30, h - 24), c.curve_to(cx + 14, h - 40, cx + 12, top + 30, cx + 20, top - 2),
                          c.close_path()), GLASS_TINT, hi=False, shade=False)
    gloss(ctx, cx - 40, h - 26, 20, 4, 0.6, rot=0)
    # a faint tint over the contents, then the walls and shine
    ctx.new_path()
    _cup(ctx)
    ctx.close_path()
    set_rgba(ctx, GLASS_TINT, 0.12)
    ctx.fill()
    x0 = _G(L.GLASS_IN_X0, 0)[0]
    x1 = _G(L.GLASS_IN_X1, 0)[0]
    for (xa, wd, a) in ((x0 + 10, 12, 0.45), (x0 + 30, 5, 0.35), (x1 - 16, 6, 0.3)):
        rrect(ctx, xa, ry + 30, wd, (top - ry) * 0.62, wd / 2)
        ctx.set_source_rgba(1, 1, 1, a)
        ctx.fill()
    # wall thickness
    for side in (0, 1):
        xo = _G(L.GLASS_IN_X0 - 8 if side == 0 else L.GLASS_IN_X1, 0)[0]
        rrect(ctx, xo, ry, 8, (top - ry) - 40, 3)
        set_rgba(ctx, GLASS_TINT, 0.55)
        ctx.fill()
    ctx.new_path()
    _cup(ctx)
    outline(ctx)
    ctx.save()
    ctx.translate(cx, ry)
    ctx.scale(rx, 12)
    ctx.arc(0, 0, 1, 0, math.pi)
    ctx.restore()
    outline(ctx)
    ctx.save()
    ctx.translate(cx, ry)
    ctx.scale(rx, 12)
    ctx.arc(0, 0, 1, math.pi, 2 * math.pi)
    ctx.restore()
    set_rgba(ctx, COCOA, 0.6)
    ctx.set_line_width(3)
    ctx.stroke()


# ---- layers ----------------------------------------------------------------------------------

def _band_geom(n, w, h):
    cx, cy = L.LAYER_POS[n]
    b, t = L.LAYER_BAND[n]
    I = lambda x, y: L.to_img((cx, cy), (w, h), x, y)
    x0 = I(L.GLASS_IN_X0 + 2, 0)[0]
    x1 = I(L.GLASS_IN_X1 - 2, 0)[0]
    return x0, x1, I(0, t)[1], I(0, b)[1]


def _band(ctx, n, x0, x1, yt, yb, amp=3.0, waves=3.5, phase=0.0):
    def p(c):
        steps = 40
        c.move_to(x0, yb)
        for i in range(steps + 1):
            tt = i / steps
            c.line_to(x0 + (x1 - x0) * tt, yt + amp * math.sin(phase + tt * waves * 2 * math.pi))
        if n == 1:
            r = 26
            c.line_to(x1, yb - r)
            c.curve_to(x1, yb, x1, yb, x1 - r, yb)
            c.line_to(x0 + r, yb)
            c.curve_to(x0, yb, x0, yb, x0, yb - r)
        else:
            for i in range(steps + 1):
                tt = 1 - i / steps
                c.line_to(x0 + (x1 - x0) * tt, yb + 2.2 * math.sin(phase + 1.3 + tt * 4.5 * 2 * math.pi))
        c.close_path()
    return p


def _paint_band(ctx, p, col, alpha=1.0, line=True):
    flat(ctx, p, col, alpha)
    if line:
        stroke_path(ctx, p, darker(col, 0.35), 3)


def _band_shine(ctx, p, x0, yt, x1, yb):
    ctx.save()
    ctx.new_path()
    p(ctx)
    ctx.clip()
    rrect(ctx, x0 + 14, yt + (yb - yt) * 0.25, (x1 - x0) * 0.35, max(3, (yb - yt) * 0.18), 3)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.fill()
    ctx.restore()


def layer_cake(ctx, w, h, n):
    x0, x1, yt, yb = _band_geom(n, w, h)
    sponge = lighter(BUTTER, 0.15)
    p = _band(ctx, n, x0, x1, yt, yb, amp=2.5, waves=5)
    _paint_band(ctx, p, darker(sponge, 0.1))
    ctx.save()
    ctx.new_path()
    p(ctx)
    ctx.clip()
    R = Rand(n * 17)
    s = 15
    rows = max(1, int((yb - yt) / 18))
    for r in range(rows + 1):
        y = yb - 6 - r * 17
        off = (r % 2) * 14
        x = x0 - 6 + off
        while x < x1 + 10:
            size = s + R.uni(-2, 3)
            ctx.save()
            ctx.translate(x, y)
            ctx.rotate(R.uni(-0.3, 0.3))
            shape(ctx, lambda c, size=size: rrect(c, -size / 2 - 2, -size / 2, size + 4, size, 4), sponge, lw=2.5,
                  hi=False, shade=False, line_color=darker(sponge, 0.45))
            # the golden top of the cupcake the piece was cut from
            rrect(ctx, -size / 2 - 2, -size / 2, size + 4, 5, 2)
            set_rgba(ctx, CUPCAKE_TOP)
            ctx.fill()
            ctx.restore()
            x += size + 9
    ctx.restore()


def layer_chocolate(ctx, w, h, n=2, frac=1.0):
    x0, x1, yt, yb = _band_geom(n, w, h)
    mid = (x0 + x1) / 2
    half = (x1 - x0) / 2 * min(1.0, 0.25 + frac * 0.85)
    top = yb - (yb - yt) * max(0.25, frac)
    p = _band(ctx, 2, mid - half, mid + half, top, yb, amp=2.5 * frac + 0.5, waves=2.5)
    _paint_band(ctx, p, CHOCOLATE)
    _band_shine(ctx, p, mid - half, top, mid + half, yb)


def _dots(ctx, p, cols, count, r, seed, x0, x1, yt, yb, shape_kind='dot'):
    ctx.save()
    ctx.new_path()
    p(ctx)
    ctx.clip()
    R = Rand(seed)
    for i in range(count):
        x = R.uni(x0 + 4, x1 - 4)
        y = R.uni(yt + 2, yb - 2)
        col = cols[i % len(cols)]
        if shape_kind == 'rod':
            a = R.uni(0, math.pi)
            stroke_path(ctx, lambda c, x=x, y=y, a=a: (c.move_to(x - math.cos(a) * r, y - math.sin(a) * r),
                                                       c.line_to(x + math.cos(a) * r, y + math.sin(a) * r)), col, 3.2)
        elif shape_kind == 'heart':
            heart_path(ctx, x, y, r)
            set_rgba(ctx, col)
            ctx.fill()
        elif shape_kind == 'star':
            star_path(ctx, x, y, r, r * 0.45, 5, soft=0.2)
            set_rgba(ctx, col)
            ctx.fill()
        elif shape_kind == 'ring':
            circle(ctx, x, y, r)
            set_rgba(ctx, col)
            ctx.set_line_width(3)
            ctx.stroke()
        elif shape_kind == 'spark':
            star_path(ctx, x, y, r, r * 0.3, 4)
            set_rgba(ctx, col)
            ctx.fill()
        else:
            circle(ctx, x, y, r * R.uni(0.8, 1.2))
            set_rgba(ctx, col)
            ctx.fill()
    ctx.restore()


# Fruit pieces, used in the glass and on the panel icons.

def fruit(ctx, kind, x, y, s):
    if kind == 'strawberry':
        def p(c):
            c.move_to(x, y + s)
            c.curve_to(x - s * 1.2, y + s * 0.2, x - s, y - s * 0.8, x, y - s * 0.6)
            c.curve_to(x + s, y - s * 0.8, x + s * 1.2, y + s * 0.2, x, y + s)
            c.close_path()
        shape(ctx, p, RED, lw=3)
        for (dx, dy) in ((-0.35, -0.1), (0.3, -0.05), (0, 0.35), (-0.1, -0.4), (0.3, 0.35)):
            ellipse(ctx, x + dx * s, y + dy * s, s * 0.07, s * 0.1)
            set_rgba(ctx, BUTTER)
            ctx.fill()
        shape(ctx, lambda c: star_path(c, x, y - s * 0.7, s * 0.5, s * 0.2, 5, soft=0.2), LEAF, lw=2.5, hi=False, shade=False)
    elif kind == 'kiwi':
        shape(ctx, lambda c: circle(c, x, y, s), mix(CARAMEL, CHOCOLATE, 0.3), lw=3, hi=False, shade=False)
        circle(ctx, x, y, s * 0.82)
        set_rgba(ctx, KIWI)
        ctx.fill()
        circle(ctx, x, y, s * 0.3)
        set_rgba(ctx, lighter(KIWI, 0.6))
        ctx.fill()
        for i in range(10):
            a = i * 2 * math.pi / 10
            ellipse(ctx, x + math.cos(a) * s * 0.5, y + math.sin(a) * s * 0.5, s * 0.06, s * 0.09)
            set_rgba(ctx, COCOA)
            ctx.fill()
    elif kind == 'banana':
        shape(ctx, lambda c: circle(c, x, y, s), lighter(BUTTER, 0.55), lw=3, shade=False)
        for i in range(3):
            a = i * 2 * math.pi / 3
            circle(ctx, x + math.cos(a) * s * 0.25, y + math.sin(a) * s * 0.25, s * 0.08)
            set_rgba(ctx, mix(CARAMEL, COCOA, 0.2))
            ctx.fill()
    elif kind == 'blueberry':
        shape(ctx, lambda c: circle(c, x, y, s * 0.8), BLUEBERRY, lw=3)
        star_path(ctx, x, y - s * 0.45, s * 0.22, s * 0.1, 5)
        set_rgba(ctx, darker(BLUEBERRY, 0.5))
        ctx.fill()
    elif kind == 'orange':
        def p(c):
            c.move_to(x - s, y + s * 0.4)
            c.curve_to(x - s, y - s, x + s, y - s, x + s, y + s * 0.4)
            c.close_path()
        shape(ctx, p, ORANGE, lw=3, shade=False)
        for a in (-2.4, -1.57, -0.74):
            stroke_path(ctx, lambda c, a=a: (c.move_to(x, y + s * 0.3), c.line_to(x + math.cos(a) * s * 0.85, y + s * 0.3 + math.sin(a) * s * 0.85)),
                        lighter(ORANGE, 0.5), 2)
    elif kind == 'cherry':
        stroke_path(ctx, lambda c: (c.move_to(x, y - s * 0.5), c.curve_to(x + s * 0.2, y - s * 1.2, x + s * 0.6, y - s * 1.5, x + s * 0.9, y - s * 1.6)),
                    LEAF, 3.5)
        shape(ctx, lambda c: circle(c, x, y, s * 0.8), RED, lw=3)
    elif kind == 'chocolate':
        shape(ctx, lambda c: rrect(c, x - s, y - s * 0.7, 2 * s, 1.4 * s, 4), CHOCOLATE, lw=3, shade=False)
        for i in (-1, 1):
            stroke_path(ctx, lambda c, i=i: (c.move_to(x + i * s * 0.33, y - s * 0.6), c.line_to(x + i * s * 0.33, y + s * 0.6)),
                        darker(CHOCOLATE, 0.4), 2)
    elif kind == 'cookie':
        shape(ctx, lambda c: circle(c, x, y, s), mix(CARAMEL, BUTTER, 0.35), lw=3, shade=False)
        for (dx, dy) in ((-0.4, -0.2), (0.3, -0.4), (0.1, 0.35), (0.45, 0.15), (-0.3, 0.4)):
            circle(ctx, x + dx * s, y + dy * s, s * 0.13)
            set_rgba(ctx, CHOCOLATE)
            ctx.fill()
    elif kind == 'nut':
        shape(ctx, lambda c: ellipse(c, x, y, s, s * 0.7), mix(CARAMEL, CHOCOLATE, 0.2), lw=2.5, hi=False, shade=False)
        stroke_path(ctx, lambda c: (c.move_to(x - s * 0.6, y), c.curve_to(x - s * 0.2, y - s * 0.3, x + s * 0.2, y + s * 0.3, x + s * 0.6, y)),
                    darker(CARAMEL, 0.4), 1.8)


def _fruit_row(ctx, kind, x0, x1, y, s, seed):
    R = Rand(seed)
    x = x0 + s
    while x < x1 - s * 0.6:
        fruit(ctx, kind, x, y + R.uni(-2, 2), s)
        x += s * 2.1


TOPPINGS = {
    3: [('cream', STRAWBERRY), ('cream', lighter(BUTTER, 0.6)), ('cream', MINT), ('cream', BLUEBERRY),
        ('cream', CARAMEL), ('cream', CHOCOLATE), ('cream', BUTTER), ('cream', SKY)],
    4: [('fruit', 'strawberry'), ('fruit', 'kiwi'), ('fruit', 'banana'), ('fruit', 'blueberry'),
        ('fruit', 'orange'), ('fruit', 'cherry')],
    6: [('jelly', RED), ('jelly', ORANGE), ('jelly', KIWI), ('jelly', BLUEBERRY), ('jelly', BUTTER),
        ('jelly', mix(BLUEBERRY, STRAWBERRY, 0.45)), ('jelly', MINT), ('jelly', 'rainbow')],
    7: [('crunch', 'nuts'), ('crunch', 'cookie'), ('crunch', 'chips'), ('crunch', 'granola'),
        ('crunch', 'meringue'), ('crunch', 'rings')],
    8: [('whip', WHITE), ('whip', STRAWBERRY), ('whip', CHOCOLATE), ('whip', MINT), ('whip', CARAMEL),
        ('whip', BLUEBERRY)],
    9: [('sprinkle', 'rainbow'), ('sprinkle', 'choco'), ('sprinkle', 'hearts'), ('sprinkle', 'stars'),
        ('sprinkle', 'pearls'), ('sprinkle', 'confetti'), ('sprinkle', 'mint'), ('sprinkle', 'sugar')],
    10: [('top', 'cherry'), ('top', 'strawberry'), ('top', 'kiwi'), ('top', 'blueberry'), ('top', 'chocolate'),
         ('top', 'sprinkles'), ('top', 'caramel'), ('top', 'cookie')],
}
RAINBOW = [STRAWBERRY, BUTTER, MINT, SKY, BLUEBERRY, ORANGE]


def _crunch_pieces(ctx, kind, x0, x1, yt, yb, seed, p, count=None):
    ctx.save()
    ctx.new_path()
    p(ctx)
    ctx.clip()
    R = Rand(seed)
    n = count or int((x1 - x0) * (yb - yt) / 60)
    for i in range(n):
        x, y = R.uni(x0, x1), R.uni(yt - 2, yb + 2)
        if kind == 'nuts':
            fruit(ctx, 'nut', x, y, R.uni(5, 7))
        elif kind == 'cookie':
            s = R.uni(4, 7)
            shape(ctx, lambda c, x=x, y=y, s=s: smooth(c, [(x - s, y), (x - s * 0.3, y - s), (x + s, y - s * 0.5), (x + s * 0.6, y + s)], True, 0.6),
                  mix(CARAMEL, CHOCOLATE, R.uni(0.1, 0.5)), lw=2, hi=False, shade=False)
        elif kind == 'chips':
            ctx.new_path()
            ctx.move_to(x, y - 6)
            ctx.curve_to(x + 6, y + 2, x + 4, y + 5, x, y + 5)
            ctx.curve_to(x - 4, y + 5, x - 6, y + 2, x, y - 6)
            set_rgba(ctx, darker(CHOCOLATE, 0.35))
            ctx.fill()
        elif kind == 'granola':
            col = R.pick([CARAMEL, mix(CARAMEL, BUTTER, 0.5), RED, mix(CHOCOLATE, CARAMEL, 0.5)])
            ellipse(ctx, x, y, R.uni(3, 6), R.uni(2.5, 4))
            set_rgba(ctx, col)
            ctx.fill()
        elif kind == 'meringue':
            shape(ctx, lambda c, x=x, y=y: circle(c, x, y, 5.5), R.pick([WHITE, lighter(STRAWBERRY, 0.5), lighter(SKY, 0.4)]),
                  lw=1.6, hi=False, shade=False, line_color=GREY)
        elif kind == 'rings':
            circle(ctx, x, y, 4.5)
            set_rgba(ctx, R.pick(RAINBOW))
            ctx.set_line_width(3.2)
            ctx.stroke()
    ctx.restore()


SPRINKLES = {
    'rainbow': (RAINBOW, 'rod', 4),
    'choco': ([CHOCOLATE, darker(CHOCOLATE, 0.3)], 'rod', 4),
    'hearts': ([STRAWBERRY, RED], 'heart', 3.5),
    'stars': ([BUTTER, ORANGE], 'star', 5),
    'pearls': ([lighter(SKY, 0.3), lighter(STRAWBERRY, 0.3), WHITE, BUTTER], 'dot', 3),
    'confetti': (RAINBOW, 'dot', 4.2),
    'mint': ([LEAF, MINT, darker(CHOCOLATE, 0.2)], 'rod', 3.5),
    'sugar': ([WHITE, lighter(SKY, 0.4), BUTTER], 'spark', 4.5),
}


def _whip_dome(ctx, cx, base_y, wdt, col=WHITE):
    # three stacked soft swirls, a classic cream top
    for i, (sw, hgt) in enumerate(((1.0, 0.0), (0.72, 15), (0.45, 28))):
        ww = wdt * sw
        y = base_y - hgt
        def p(c, ww=ww, y=y):
            c.move_to(cx - ww, y)
            c.curve_to(cx - ww - 6, y - 20, cx + ww + 6, y - 20, cx + ww, y)
            c.curve_to(cx + ww * 0.5, y + 6, cx - ww * 0.5, y + 6, cx - ww, y)
            c.close_path()
        shape(ctx, p, col, lw=3.5, shade=False, line_color=darker(col, 0.45) if col != WHITE else GREY)
    def tip(c):
        y = base_y - 40
        c.move_to(cx - wdt * 0.3, y + 8)
        c.curve_to(cx - 6, y - 10, cx, y - 14, cx + 4, y - 18)
        c.curve_to(cx + 8, y - 6, cx + wdt * 0.3, y, cx + wdt * 0.3, y + 8)
        c.close_path()
    shape(ctx, tip, col, lw=3.5, shade=False, line_color=darker(col, 0.45) if col != WHITE else GREY)


def layer_topping(ctx, w, h, n, variant=None):
    x0, x1, yt, yb = _band_geom(n, w, h)
    kind, arg = TOPPINGS[n][variant - 1] if variant else ('cream', lighter(BUTTER, 0.7))
    if variant is None and n == 10:
        kind, arg = ('top', None)
    mid = (x0 + x1) / 2
    seed = n * 31 + (variant or 0)
    if kind == 'cream':
        p = _band(ctx, n, x0, x1, yt, yb, amp=3, waves=3.5, phase=seed)
        _paint_band(ctx, p, arg)
        _band_shine(ctx, p, x0, yt, x1, yb)
    elif kind == 'fruit':
        p = _band(ctx, n, x0, x1, yt + 6, yb, amp=2, waves=3, phase=seed)
        _paint_band(ctx, p, WHITE)
        _fruit_row(ctx, arg, x0 + 2, x1, (yt + yb) / 2 - 1, 10 if arg != 'blueberry' else 11, seed)
    elif kind == 'jelly':
        p = _band(ctx, n, x0, x1, yt, yb, amp=1.5, waves=2, phase=seed)
        if arg == 'rainbow':
            flat(ctx, p, WHITE)
            ctx.save()
            ctx.new_path()
            p(ctx)
            ctx.clip()
            step = (x1 - x0) / 6
            for i, col in enumerate(RAINBOW):
                ctx.rectangle(x0 + i * step, yt - 6, step + 1, yb - yt + 12)
                set_rgba(ctx, col, 0.9)
                ctx.fill()
            ctx.restore()
            stroke_path(ctx, p, GREY, 3)
            base = WHITE
        else:
            _paint_band(ctx, p, arg, alpha=0.88)
            base = arg
        _dots(ctx, p, [lighter(base, 0.6)], 9, 2.6, seed, x0, x1, yt, yb)
        _band_shine(ctx, p, x0, yt, x1, yb)
    elif kind == 'crunch':
        base = {'nuts': lighter(CARAMEL, 0.3), 'cookie': mix(CARAMEL, CHOCOLATE, 0.25), 'chips': lighter(BUTTER, 0.65),
                'granola': lighter(CARAMEL, 0.45), 'meringue': lighter(STRAWBERRY, 0.65), 'rings': lighter(BUTTER, 0.7)}[arg]
        p = _band(ctx, n, x0, x1, yt, yb, amp=3.5, waves=6, phase=seed)
        _paint_band(ctx, p, base)
        _crunch_pieces(ctx, arg, x0, x1, yt, yb, seed, p)
    elif kind == 'whip':
        p = _band(ctx, n, x0, x1, yt, yb, amp=4, waves=4.5, phase=seed)
        _paint_band(ctx, p, WHITE if arg != WHITE else lighter(CREAM, 0.5), line=False)
        stroke_path(ctx, p, GREY, 3)
        if arg != WHITE:
            ctx.save()
            ctx.new_path()
            p(ctx)
            ctx.clip()
            x = x0 - 20
            while x < x1 + 20:
                stroke_path(ctx, lambda c, x=x: (c.move_to(x, yb + 4), c.curve_to(x + 8, (yt + yb) / 2, x + 4, (yt + yb) / 2, x + 16, yt - 4)),
                            arg, 6)
                x += 26
            ctx.restore()
        _band_shine(ctx, p, x0, yt, x1, yb)
    elif kind == 'sprinkle':
        cols, sk, r = SPRINKLES[arg]
        p = _band(ctx, n, x0, x1, yt, yb, amp=3, waves=3, phase=seed)
        _paint_band(ctx, p, lighter(STRAWBERRY, 0.75) if arg != 'choco' else lighter(BUTTER, 0.7))
        _dots(ctx, p, cols, 34, r, seed, x0, x1, yt, yb, sk)
    elif kind == 'top':
        p = _band(ctx, n, x0, x1, yt + 8, yb, amp=3, waves=4, phase=seed)
        _paint_band(ctx, p, WHITE, line=False)
        stroke_path(ctx, p, GREY, 3)
        _whip_dome(ctx, mid, yt + 6, 70)
        if arg in ('cherry', 'strawberry', 'kiwi', 'blueberry', 'chocolate', 'cookie'):
            spots = [(-76, yt + 8), (76, yt + 8), (0, yt - 50)]
            for (dx, y) in spots:
                fruit(ctx, arg, mid + dx, y, 12 if dx else 14)
        elif arg == 'sprinkles':
            R = Rand(seed)
            for i in range(26):
                x = mid + R.uni(-70, 70)
                y = yt + R.uni(-44, 6) + abs(x - mid) * 0.35
                a = R.uni(0, math.pi)
                stroke_path(ctx, lambda c, x=x, y=y, a=a: (c.move_to(x - math.cos(a) * 4, y - math.sin(a) * 4),
                                                           c.line_to(x + math.cos(a) * 4, y + math.sin(a) * 4)),
                            RAINBOW[i % len(RAINBOW)], 3.2)
        elif arg == 'caramel':
            for i, dx in enumerate((-56, -28, 0, 28, 56)):
                stroke_path(ctx, lambda c, dx=dx: (c.move_to(mid + dx - 12, yt - 10 - abs(dx) * -0.2 - 18 + abs(dx) * 0.5),
                                                   c.curve_to(mid + dx, yt - 4, mid + dx + 6, yt, mid + dx + 4, yt + 10)),
                            CARAMEL, 6)
            stroke_path(ctx, lambda c: (c.move_to(mid - 30, yt - 30), c.curve_to(mid - 10, yt - 44, mid + 10, yt - 20, mid + 30, yt - 32)),
                        CARAMEL, 6)


# ---- panel icons -------------------------------------------------------------------------------

def _badge(ctx, w, h, ring):
    shape(ctx, lambda c: circle(c, w / 2, h / 2, w / 2 - 5), WHITE)
    circle(ctx, w / 2, h / 2, w / 2 - 12)
    set_rgba(ctx, lighter(ring, 0.7))
    ctx.fill()


def panel_icon(ctx, w, h, n, variant):
    kind, arg = TOPPINGS[n][variant - 1]
    cx, cy = w / 2, h / 2
    ring = {'cream': arg, 'whip': arg if arg != WHITE else SKY, 'jelly': arg if arg != 'rainbow' else BUTTER}.get(kind, MINT)
    if not isinstance(ring, tuple):
        ring = {'strawberry': STRAWBERRY, 'kiwi': KIWI, 'banana': BUTTER, 'blueberry': BLUEBERRY, 'orange': ORANGE,
                'cherry': RED, 'nuts': CARAMEL, 'cookie': CARAMEL, 'chips': CHOCOLATE, 'granola': CARAMEL,
                'meringue': STRAWBERRY, 'rings': SKY, 'chocolate': CHOCOLATE, 'sprinkles': STRAWBERRY,
                'caramel': CARAMEL, 'choco': CHOCOLATE, 'hearts': STRAWBERRY, 'stars': BUTTER, 'pearls': SKY,
                'confetti': BLUEBERRY, 'mint': MINT, 'sugar': SKY, 'rainbow': STRAWBERRY}.get(arg, MINT)
    _badge(ctx, w, h, ring)
    if kind == 'cream':
        # a little pot of mousse in the topping's colour
        def dome(c):
            c.move_to(cx - 26, cy + 2)
            c.curve_to(cx - 26, cy - 26, cx + 26, cy - 26, cx + 26, cy + 2)
            c.close_path()
        shape(ctx, dome, arg, lw=4, shade=False)
        def pot(c):
            c.move_to(cx - 30, cy)
            c.line_to(cx + 30, cy)
            c.curve_to(cx + 28, cy + 26, cx - 28, cy + 26, cx - 30, cy)
            c.close_path()
        shape(ctx, pot, WHITE, lw=4, hi=False, shade=False)
        ellipse(ctx, cx, cy + 10, 14, 4)
        set_rgba(ctx, lighter(arg, 0.3))
        ctx.fill()
    elif kind == 'whip':
        _whip_dome(ctx, cx, cy + 20, 26, WHITE)
        if arg != WHITE:
            for dx in (-14, 0, 14):
                stroke_path(ctx, lambda c, dx=dx: (c.move_to(cx + dx - 6, cy + 16), c.curve_to(cx + dx, cy, cx + dx - 4, cy - 4, cx + dx + 2, cy - 14)),
                            arg, 4)
    elif kind == 'fruit':
        if arg in ('blueberry', 'cherry'):
            fruit(ctx, arg, cx - 12, cy + 8, 16)
            fruit(ctx, arg, cx + 12, cy + 6, 16)
        else:
            fruit(ctx, arg, cx, cy + 2, 22)
    elif kind == 'jelly':
        def cube(c):
            rrect(c, cx - 22, cy - 14, 44, 36, 10)
        if arg == 'rainbow':
            ctx.save()
            cube(ctx)
            ctx.clip()
            for i, col in enumerate(RAINBOW):
                ctx.rectangle(cx - 22 + i * 44 / 6, cy - 14, 44 / 6 + 1, 36)
                set_rgba(ctx, col)
                ctx.fill()
            ctx.restore()
            ctx.new_path()
            cube(ctx)
            outline(ctx, 0.7)
        else:
            shape(ctx, cube, arg, lw=4)
        gloss(ctx, cx - 10, cy - 6, 8, 4, 0.6)
        ellipse(ctx, cx, cy + 26, 28, 5)
        set_rgba(ctx, GREY, 0.5)
        ctx.fill()
    elif kind == 'crunch':
        def pile(c):
            c.move_to(cx - 25, cy + 16)
            c.curve_to(cx - 20, cy - 14, cx + 20, cy - 14, cx + 25, cy + 16)
            c.close_path()
        base = {'nuts': lighter(CARAMEL, 0.3), 'cookie': mix(CARAMEL, CHOCOLATE, 0.25), 'chips': lighter(BUTTER, 0.65),
                'granola': lighter(CARAMEL, 0.45), 'meringue': lighter(STRAWBERRY, 0.65), 'rings': lighter(BUTTER, 0.7)}[arg]
        shape(ctx, pile, base, lw=3.5, hi=False, shade=False)
        _crunch_pieces(ctx, arg, cx - 25, cx + 25, cy - 10, cy + 16, 77, pile, count=14)
        ctx.new_path()
        pile(ctx)
        outline(ctx, 0.7)
    elif kind == 'sprinkle':
        cols, sk, r = SPRINKLES[arg]
        p = lambda c: circle(c, cx, cy, 26)
        shape(ctx, p, lighter(STRAWBERRY, 0.75) if arg != 'choco' else lighter(BUTTER, 0.7), lw=3.5, hi=False, shade=False)
        _dots(ctx, p, cols, 16, r * 1.3, 55 + variant, cx - 26, cx + 26, cy - 26, cy + 26, sk)
    elif kind == 'top':
        _whip_dome(ctx, cx, cy + 22, 24)
        if arg in ('cherry', 'strawberry', 'kiwi', 'blueberry', 'chocolate', 'cookie'):
            fruit(ctx, arg, cx, cy - 18, 12)
        elif arg == 'sprinkles':
            R = Rand(9)
            for i in range(12):
                x, y = cx + R.uni(-18, 18), cy + R.uni(-20, 14)
                stroke_path(ctx, lambda c, x=x, y=y: (c.move_to(x - 3, y), c.line_to(x + 3, y - 2)), RAINBOW[i % 6], 3)
        elif arg == 'caramel':
            stroke_path(ctx, lambda c: (c.move_to(cx - 20, cy - 6), c.curve_to(cx - 6, cy - 20, cx + 6, cy + 4, cx + 20, cy - 10)), CARAMEL, 5)


def sub_panel(ctx, w, h):
    shape(ctx, lambda c: rrect(c, 6, 6, w - 12, h - 12, 40), lighter(STRAWBERRY, 0.2))
    shape(ctx, lambda c: rrect(c, 20, 20, w - 40, h - 40, 30), CREAM, hi=False, shade=False, lw=4)
    for y in (95, 195, 295, 395):
        circle(ctx, w / 2, y, 47)
        set_rgba(ctx, lighter(STRAWBERRY, 0.6))
        ctx.fill()

"""Kitchen things: bowls (back and front halves), mixer, oven, cupcake tray, cake, plates,
dishes."""
import math
import cairo
from common import *
import layout as L

BIG_BOWL_COLOR = SKY
SMALL_BOWL_COLOR = STRAWBERRY


# ---- bowls ----------------------------------------------------------------------------------

def _bowl_outer(ctx, g):
    cx, ry0, rx, bot = g['cx'], g['rim_y'], g['rx'], g['bottom']
    ctx.move_to(cx - rx, ry0)
    ctx.curve_to(cx - rx, ry0 + (bot - ry0) * 0.75, cx - rx * 0.55, bot, cx, bot)
    ctx.curve_to(cx + rx * 0.55, bot, cx + rx, ry0 + (bot - ry0) * 0.75, cx + rx, ry0)


def _bowl_silhouette(ctx, g):
    _bowl_outer(ctx, g)
    ctx.save()
    ctx.translate(g['cx'], g['rim_y'])
    ctx.scale(g['rx'], g['ry'])
    ctx.arc_negative(0, 0, 1, 0, -math.pi)
    ctx.restore()
    ctx.close_path()


def _bowl_front(ctx, g):
    _bowl_outer(ctx, g)
    ctx.line_to(g['cx'] + g['irx'], g['rim_y'])
    ctx.save()
    ctx.translate(g['cx'], g['rim_y'])
    ctx.scale(g['irx'], g['iry'])
    ctx.arc(0, 0, 1, 0, math.pi)
    ctx.restore()
    ctx.close_path()


def _bowl_dots(ctx, g, color):
    # a friendly polka-dot band on the front wall
    cx, y = g['cx'], g['rim_y'] + (g['bottom'] - g['rim_y']) * 0.45
    n = 5
    for i in range(n):
        t = (i - (n - 1) / 2) / ((n - 1) / 2)
        x = cx + t * g['rx'] * 0.62
        yy = y + (1 - t * t) * 10
        r = 9 * (1 - 0.25 * t * t)
        ellipse(ctx, x, yy, r, r * 0.85)
        set_rgba(ctx, color, 0.9)
        ctx.fill()


def bowl_back(ctx, w, h, kind='big'):
    g = L.BIG_BOWL if kind == 'big' else L.SMALL_BOWL
    col = BIG_BOWL_COLOR if kind == 'big' else SMALL_BOWL_COLOR
    shadow(ctx, g['cx'], g['bottom'] - 3, g['rx'] * 0.5, 6)
    shape(ctx, lambda c: _bowl_silhouette(c, g), col)
    # inside of the bowl, lit from the front, with the back wall in shade
    cx, ry0 = g['cx'], g['rim_y']
    inside = lighter(col, 0.55)
    ellipse(ctx, cx, ry0, g['irx'], g['iry'])
    set_rgba(ctx, inside)
    ctx.fill()
    ctx.save()
    ellipse(ctx, cx, ry0, g['irx'], g['iry'])
    ctx.clip()
    ellipse(ctx, cx, ry0 - g['iry'] * 0.55, g['irx'] * 1.05, g['iry'] * 0.85)
    set_rgba(ctx, mix(inside, col, 0.55))
    ctx.fill()
    ctx.restore()
    # rim lip
    ctx.save()
    ellipse(ctx, cx, ry0, g['rx'], g['ry'])
    ellipse(ctx, cx, ry0, g['irx'], g['iry'])
    ctx.set_fill_rule(1)
    set_rgba(ctx, lighter(col, 0.3))
    ctx.fill()
    ctx.restore()
    ellipse(ctx, cx, ry0, g['irx'], g['iry'])
    outline(ctx, 0.8)
    ellipse(ctx, cx, ry0, g['rx'], g['ry'])
    outline(ctx)


def bowl_front(ctx, w, h, kind='big'):
    g = L.BIG_BOWL if kind == 'big' else L.SMALL_BOWL
    col = BIG_BOWL_COLOR if kind == 'big' else SMALL_BOWL_COLOR
    ctx.save()
    ctx.new_path()
    _bowl_front(ctx, g)
    ctx.clip()
    ctx.new_path()
    _bowl_silhouette(ctx, g)
    set_rgba(ctx, darker(col, 0.16))
    ctx.fill()
    ctx.save()
    ctx.translate(-0.05 * g['rx'] * 2, -0.1 * (g['bottom'] - g['rim_y'] + g['ry']))
    _bowl_silhouette(ctx, g)
    ctx.restore()
    set_rgba(ctx, col)
    ctx.fill()
    _bowl_dots(ctx, g, WHITE)
    gloss(ctx, g['cx'] - g['rx'] * 0.55, g['rim_y'] + (g['bottom'] - g['rim_y']) * 0.35,
          g['rx'] * 0.14, (g['bottom'] - g['rim_y']) * 0.18, 0.35, rot=0.5)
    # front half of the rim lip
    ellipse(ctx, g['cx'], g['rim_y'], g['rx'], g['ry'])
    ellipse(ctx, g['cx'], g['rim_y'], g['irx'], g['iry'])
    ctx.set_fill_rule(1)
    set_rgba(ctx, lighter(col, 0.3))
    ctx.fill()
    ctx.set_fill_rule(0)
    ctx.restore()
    ctx.new_path()
    _bowl_front(ctx, g)
    outline(ctx)
    ctx.save()
    ctx.translate(g['cx'], g['rim_y'])
    ctx.scale(g['rx'], g['ry'])
    ctx.arc(0, 0, 1, 0.02, math.pi - 0.02)
    ctx.restore()
    outline(ctx, 0.8)


# ---- hand mixer -----------------------------------------------------------------------------

def _mixer(ctx, ox, oy, s, phase, k=1.0, motion=False):
    """Hand mixer, origin at the top-left of a 150 x 300 box scaled by s."""
    def P(x, y):
        return ox + x * s, oy + y * s

    body = STRAWBERRY
    # beaters: two whisks; `phase` turns their loops
    for bx in (52, 98):
        x0, y0 = P(bx, 128)
        x1, y1 = P(bx, 244)
        stroke_path(ctx, lambda c: (c.move_to(x0, y0), c.line_to(x1, y1)), COCOA, 9, s * k)
        stroke_path(ctx, lambda c: (c.move_to(x0, y0), c.line_to(x1, y1)), STEEL, 4.5, s * k)
        for j, sq in enumerate((1.0, 0.45)):
            wdt = 22 * abs(math.cos(phase + j * math.pi / 2)) * sq + 4
            lx, ly = P(bx, 262)
            ctx.save()
            ctx.translate(lx, ly)
            ctx.scale(s, s)
            ctx.new_path()
            ctx.move_to(0, -38)
            ctx.curve_to(-wdt, -30, -wdt, 28, 0, 30)
            ctx.curve_to(wdt, 28, wdt, -30, 0, -38)
            ctx.restore()
            ctx.set_line_width(7 * s * k)
            set_rgba(ctx, COCOA)
            ctx.stroke_preserve()
            ctx.set_line_width(3.2 * s * k)
            set_rgba(ctx, STEEL if j == 0 else lighter(STEEL, 0.3))
            ctx.stroke()
        if motion:
            # whirl marks so the two frames read as spinning beaters
            lx, ly = P(bx, 262)
            for r, a0 in ((27, 0.2), (27, 3.3)):
                ctx.new_path()
                ctx.arc(lx, ly, r * s, a0, a0 + 1.2)
                set_rgba(ctx, COCOA, 0.55)
                ctx.set_line_width(4 * s)
                ctx.stroke()
    # motor housing with a handle loop on top
    def housing(c):
        x, y = P(14, 58)
        rrect(c, x, y, 122 * s, 74 * s, 34 * s)
    def handle(c):
        x, y = P(30, 8)
        rrect(c, x, y, 90 * s, 62 * s, 30 * s)
        x2, y2 = P(48, 24)
        rrect(c, x2, y2, 54 * s, 30 * s, 15 * s)
    ctx.save()
    ctx.set_fill_rule(1)
    shape(ctx, handle, lighter(body, 0.15), k=s * k, shade=False)
    ctx.restore()
    shape(ctx, housing, body, k=s * k)
    # button and vents
    bx, by = P(75, 96)
    circle(ctx, bx, by, 11 * s)
    set_rgba(ctx, BUTTER)
    ctx.fill_preserve()
    outline(ctx, s * k * 0.7)
    for vx in (34, 116):
        x, y = P(vx, 84)
        stroke_path(ctx, lambda c: (c.move_to(x, y), c.line_to(x, y + 24 * s)), darker(body, 0.3), 4, s)
    # collar where the beaters go in
    def collar(c):
        x, y = P(36, 124)
        rrect(c, x, y, 78 * s, 14 * s, 7 * s)
    shape(ctx, collar, GREY, k=s * k, hi=False)


def mixer_frame(ctx, w, h, frame=0):
    _mixer(ctx, 0, 0, 1.0, 0.0 if frame == 0 else math.pi / 2.2, motion=(frame == 1))


def mixer_icon(ctx, w, h):
    shadow(ctx, w / 2, h - 9, 40, 7)
    s = (h - 14) / 300.0
    _mixer(ctx, (w - 150 * s) / 2, 2, s, 0.0, k=1.0 / s)


# ---- oven -----------------------------------------------------------------------------------

OVEN = STRAWBERRY


# The oven's parts on its top are placed by the scene at fixed points (lamp (112, 582), dial
# (28, 582), switch (185, 583)); the settings gear covers a circle of 43 around (64, 592). So
# each part is drawn where its picture is clear of that circle.
OVEN_STRIP_X = 104  # body picture x where the control strip starts (design x 106)
LAMP_AT = (70, 25, 13)  # in ovan_hit.png: centre x, y and radius (design (118, 582))
DIAL_AT = (12, 45, 10)  # in ovan_scale.png (design (12, 565)), left of the gear


def oven_body(ctx, w, h):
    # feet
    for fx in (40, 180):
        shape(ctx, lambda c, fx=fx: rrect(c, fx - 14, 292, 28, 22, 8), CHOCOLATE, hi=False, shade=False)
    shape(ctx, lambda c: rrect(c, 6, 6, 208, 294, 24), OVEN)
    # control strip on the top right: the settings gear sits over the top left corner
    # (design (64, 592), 86 across), so nothing of the oven's own is drawn under it
    shape(ctx, lambda c: rrect(c, OVEN_STRIP_X, 14, 204 - OVEN_STRIP_X, 52, 16), CREAM,
          hi=False, shade=False, lw=4)
    # cavity seen when the door is open: warm dark inside, one rack
    shape(ctx, lambda c: rrect(c, 20, 74, 180, 204, 14), mix(CHOCOLATE, COCOA, 0.5), hi=False, shade=False)
    ctx.save()
    rrect(ctx, 20, 74, 180, 204, 14)
    ctx.clip()
    g = cairo.RadialGradient(110, 150, 10, 110, 150, 120)
    g.add_color_stop_rgba(0, 1.0, 0.75, 0.35, 0.35)
    g.add_color_stop_rgba(1, 1.0, 0.75, 0.35, 0.0)
    ctx.set_source(g)
    ctx.paint()
    ctx.restore()
    stroke_path(ctx, lambda c: (c.move_to(28, 196), c.line_to(192, 196)), GREY, 5)
    for x in range(40, 190, 24):
        stroke_path(ctx, lambda c, x=x: (c.move_to(x, 188), c.line_to(x, 196)), GREY, 3)


def oven_door(ctx, w, h):
    shape(ctx, lambda c: rrect(c, 4, 4, w - 8, h - 8, 20), lighter(OVEN, 0.12))
    shape(ctx, lambda c: rrect(c, 28, 52, w - 56, h - 86, 18), mix(SKY, CHOCOLATE, 0.45), hi=False, shade=False)
    ctx.save()
    rrect(ctx, 28, 52, w - 56, h - 86, 18)
    ctx.clip()
    ctx.move_to(40, 52 + h - 86)
    ctx.line_to(90, 52)
    ctx.line_to(118, 52)
    ctx.line_to(68, 52 + h - 86)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.3)
    ctx.fill()
    ctx.restore()
    shape(ctx, lambda c: rrect(c, 40, 18, w - 80, 20, 10), GREY, hi=True, shade=False)


def oven_lamp(ctx, w, h):
    # the heat lamp: a round window with a little flame, glowing when the oven bakes
    cx, cy, r = LAMP_AT
    shape(ctx, lambda c: circle(c, cx, cy, r), mix(BUTTER, WHITE, 0.35), lw=3.5)
    def flame(c):
        c.move_to(cx, cy - r * 0.62)
        c.curve_to(cx + r * 0.6, cy - r * 0.1, cx + r * 0.5, cy + r * 0.5, cx, cy + r * 0.5)
        c.curve_to(cx - r * 0.5, cy + r * 0.5, cx - r * 0.6, cy - r * 0.1, cx, cy - r * 0.62)
        c.close_path()
    shape(ctx, flame, CARAMEL, lw=2.5, hi=False, shade=False)


def oven_dial(ctx, w, h):
    # the temperature knob, small, in the corner of its picture that the gear leaves free
    cx, cy, r = DIAL_AT
    shape(ctx, lambda c: circle(c, cx, cy, r), WHITE, lw=3)
    shape(ctx, lambda c: circle(c, cx, cy, r * 0.5), BLUEBERRY, lw=2.5, hi=False, shade=False)
    stroke_path(ctx, lambda c: (c.move_to(cx, cy), c.line_to(cx, cy - r * 0.8)), COCOA, 3)


def oven_switch(ctx, w, h, on=False):
    k = 2.0  # shown at half size
    cx, cy, r = w / 2, h / 2, w / 2 - 16
    if on:
        for i in range(12):
            a = i * math.pi / 6
            stroke_path(ctx, lambda c, a=a: (c.move_to(cx + math.cos(a) * (r + 2), cy + math.sin(a) * (r + 2)),
                                             c.line_to(cx + math.cos(a) * (r + 10), cy + math.sin(a) * (r + 10))),
                        BUTTER, 5, k)
        col = mix(STRAWBERRY, (1, 0.35, 0.3), 0.5)
    else:
        col = GREY
    shape(ctx, lambda c: circle(c, cx, cy + 6, r - 6), darker(col, 0.35), k=k, hi=False, shade=False)
    shape(ctx, lambda c: circle(c, cx, cy - 4, r - 8), col, k=k)
    # power symbol
    ctx.new_path()
    ctx.arc(cx, cy - 2, r * 0.42, -math.pi / 2 + 0.7, 3 * math.pi / 2 - 0.7)
    set_rgba(ctx, WHITE)
    ctx.set_line_width(7 * k)
    ctx.stroke()
    stroke_path(ctx, lambda c: (c.move_to(cx, cy - 2 - r * 0.6), c.line_to(cx, cy - 2 - r * 0.12)), WHITE, 7, k)
    if on:
        gloss(ctx, cx - r * 0.35, cy - r * 0.45, r * 0.3, r * 0.16, 0.5)


ICING = lighter(STRAWBERRY, 0.45)
SPRINKLE_COLS = [WHITE, BUTTER, SKY, MINT, BLUEBERRY]


# ---- cake tin ---------------------------------------------------------------------------------
# Level 3 bakes one sheet cake in a square tin: the empty tin, the batter in it, the baked cake
# in it (the same iced cake Level 4 cuts, its top just as the plate shows it). Once the cake is
# served the tin is empty again.

TIN_RIM = [(30, 30), (270, 30), (290, 86), (10, 86)]  # outer rim: back left, back right, front
TIN_INSET = 11
TIN_FRONT_BOTTOM = 108


def _inset_quad(q, d):
    """The rim quad moved `d` inwards (x) and a little less in depth (y)."""
    (bl, br, fr, fl) = q
    return [(bl[0] + d, bl[1] + d * 0.55), (br[0] - d, br[1] + d * 0.55),
            (fr[0] - d * 1.2, fr[1] - d * 0.55), (fl[0] + d * 1.2, fl[1] - d * 0.55)]


def _tin_front(c):
    (bl, br, fr, fl) = TIN_RIM
    c.move_to(*fl)
    c.line_to(*fr)
    c.line_to(fr[0] - 8, TIN_FRONT_BOTTOM - 6)
    c.curve_to(fr[0] - 9, TIN_FRONT_BOTTOM, fr[0] - 9, TIN_FRONT_BOTTOM, fr[0] - 16, TIN_FRONT_BOTTOM)
    c.line_to(fl[0] + 16, TIN_FRONT_BOTTOM)
    c.curve_to(fl[0] + 9, TIN_FRONT_BOTTOM, fl[0] + 9, TIN_FRONT_BOTTOM, fl[0] + 8, TIN_FRONT_BOTTOM - 6)
    c.close_path()


def _tin_lip(ctx):
    """The tin's front rim, drawn again over what fills the tin so it sits inside."""
    (bl, br, fr, fl) = TIN_RIM
    inner = _inset_quad(TIN_RIM, TIN_INSET)
    def lip(c):
        poly(c, [fl, fr, inner[2], inner[3]])
    shape(ctx, lip, lighter(STEEL, 0.25), hi=False, shade=False, lw=4)


def tray(ctx, w, h):
    shadow(ctx, w / 2, h - 7, w * 0.44, 8)
    # side handles
    for x in (4, w - 22):
        shape(ctx, lambda c, x=x: rrect(c, x, 50, 18, 16, 7), darker(STEEL, 0.15), hi=False, shade=False, lw=4)
    shape(ctx, _tin_front, darker(STEEL, 0.12), hi=False, shade=False)
    shape(ctx, lambda c: poly(c, TIN_RIM), STEEL, shade=False)
    inner = _inset_quad(TIN_RIM, TIN_INSET)
    # the floor, a band of inner back wall in the light, baking paper on the floor
    shape(ctx, lambda c: poly(c, inner), darker(STEEL, 0.3), hi=False, shade=False, lw=3.5)
    floor = _inset_quad(inner, 6)
    floor = [(x, y + 8) if i < 2 else (x, y) for i, (x, y) in enumerate(floor)]
    flat(ctx, lambda c: poly(c, floor), lighter(CREAM, 0.2), 0.9)
    _tin_lip(ctx)
    gloss(ctx, 70, 38, 30, 3.5, 0.5, rot=0)


def tray_batter(ctx, w, h, baked=False):
    inner = _inset_quad(TIN_RIM, TIN_INSET)
    if not baked:
        # batter poured in: a smooth glossy sheet just under the rim
        level = _inset_quad(TIN_RIM, TIN_INSET + 2)
        level = [(x, y + 3) for (x, y) in level]
        shape(ctx, lambda c: poly(c, level), BATTER, hi=False, shade=False, lw=3.5)
        gloss(ctx, 110, 52, 46, 5, 0.4, rot=0)
        gloss(ctx, 200, 66, 22, 3, 0.3, rot=0)
        _tin_lip(ctx)
        return
    # baked: the sponge has risen a little over the rim and carries the cake's pink icing
    risen = [(x, y - 10) for (x, y) in inner]
    (bl, br, fr, fl) = inner
    def sponge(c):
        c.move_to(*fl)
        c.line_to(*risen[3])
        c.curve_to(risen[3][0] - 2, risen[0][1] + 10, risen[0][0] - 4, risen[0][1] - 2, *risen[0])
        c.line_to(*risen[1])
        c.curve_to(risen[1][0] + 4, risen[1][1] - 2, risen[2][0] + 2, risen[1][1] + 10, *risen[2])
        c.line_to(*fr)
        c.close_path()
    shape(ctx, sponge, SPONGE, hi=False, shade=False)
    top = _inset_quad([(x, y - 2) for (x, y) in risen], 5)
    def icing(c):
        tl, tr, br2, bl2 = top
        c.move_to(*tl)
        c.line_to(*tr)
        c.line_to(*br2)
        n = 7
        for i in range(n, 0, -1):
            x1 = bl2[0] + (br2[0] - bl2[0]) * (i - 1) / n
            x0 = bl2[0] + (br2[0] - bl2[0]) * i / n
            d = 4 + 4 * ((i * 7) % 3)
            c.curve_to(x0 - 3, br2[1] + d, x1 + 3, br2[1] + d, x1, bl2[1])
        c.close_path()
    shape(ctx, icing, ICING, hi=False, shade=False, lw=3.5)
    ctx.save()
    ctx.new_path()
    icing(ctx)
    ctx.clip()
    gloss(ctx, 100, top[0][1] + 12, 44, 5, 0.35, rot=-0.04)
    R = Rand(11)
    for i in range(40):
        x = R.uni(top[3][0], top[2][0])
        y = R.uni(top[0][1] + 3, top[3][1] - 2)
        a = R.uni(0, math.pi)
        col = SPRINKLE_COLS[i % len(SPRINKLE_COLS)]
        stroke_path(ctx, lambda c, x=x, y=y, a=a: (c.move_to(x - math.cos(a) * 3, y - math.sin(a) * 2),
                                                   c.line_to(x + math.cos(a) * 3, y + math.sin(a) * 2)), col, 2.4)
    ctx.restore()
    _tin_lip(ctx)


# ---- cake in twelve frames ------------------------------------------------------------------

def _cake_geom():
    T = L.CAKE_TOP
    c = L.CAKE_POS
    s = L.CAKE_SIZE
    I = lambda x, y: L.to_img(c, s, x, y)
    return T, I


def _clip_line_to_quad(p, d, quad):
    # Intersect the infinite line p + t d with a convex polygon; returns the two end points.
    ts = []
    n = len(quad)
    for i in range(n):
        a, b = quad[i], quad[(i + 1) % n]
        ex, ey = b[0] - a[0], b[1] - a[1]
        den = d[0] * ey - d[1] * ex
        if abs(den) < 1e-9:
            continue
        t = ((a[0] - p[0]) * ey - (a[1] - p[1]) * ex) / den
        u = ((a[0] - p[0]) * d[1] - (a[1] - p[1]) * d[0]) / den
        if -1e-6 <= u <= 1 + 1e-6:
            ts.append(t)
    if len(ts) < 2:
        return None
    t0, t1 = min(ts), max(ts)
    return (p[0] + d[0] * t0, p[1] + d[1] * t0), (p[0] + d[0] * t1, p[1] + d[1] * t1)


def cake(ctx, w, h, cuts=0):
    """Sheet cake with pink icing, seen from the front; frame k shows the first k-1 cuts."""
    T, I = _cake_geom()
    fy, by, fb = T['front_y'], T['back_y'], L.CAKE_FRONT_BOTTOM
    top_q = [(T['fl'], fy), (T['fr'], fy), (T['br'], by), (T['bl'], by)]
    top_i = [I(*p) for p in top_q]
    fl_i, fr_i = I(T['fl'], fy), I(T['fr'], fy)
    fb_l, fb_r = I(T['fl'], fb), I(T['fr'], fb)
    sponge = lighter(BUTTER, 0.15)
    shadow(ctx, (fb_l[0] + fb_r[0]) / 2, fb_l[1] - 1, (fb_r[0] - fb_l[0]) * 0.5, 4)

    def front(c):
        c.move_to(*fl_i)
        c.line_to(*fr_i)
        c.line_to(fb_r[0], fb_r[1] - 10)
        c.curve_to(fb_r[0], fb_r[1], fb_r[0], fb_r[1], fb_r[0] - 10, fb_r[1])
        c.line_to(fb_l[0] + 10, fb_l[1])
        c.curve_to(fb_l[0], fb_l[1], fb_l[0], fb_l[1], fb_l[0], fb_l[1] - 10)
        c.close_path()
    shape(ctx, front, sponge, hi=False)
    R = Rand(7)
    for i in range(30):
        x = R.uni(fl_i[0] + 12, fr_i[0] - 12)
        y = R.uni(fl_i[1] + 18, fb_l[1] - 8)
        ellipse(ctx, x, y, 2.6, 1.8)
        set_rgba(ctx, darker(sponge, 0.25))
        ctx.fill()
    my = (fl_i[1] + fb_l[1]) / 2 + 6
    stroke_path(ctx, lambda c: (c.move_to(fl_i[0] + 3, my), c.line_to(fr_i[0] - 3, my)), STRAWBERRY, 7)

    # icing on top, dripping over the front edge
    def icing(c):
        c.move_to(*top_i[3])
        c.line_to(*top_i[2])
        c.line_to(fr_i[0], fr_i[1])
        n = 9
        for i in range(n, 0, -1):
            x1 = fl_i[0] + (fr_i[0] - fl_i[0]) * (i - 1) / n
            x0 = fl_i[0] + (fr_i[0] - fl_i[0]) * i / n
            d = 10 + 8 * ((i * 7) % 3)
            c.curve_to(x0 - 4, fr_i[1] + d * 1.4, x1 + 4, fr_i[1] + d * 1.4, x1, fl_i[1] + 2)
        c.close_path()
    shape(ctx, icing, ICING, shade=False, hi=False)
    ctx.save()
    ctx.new_path()
    icing(ctx)
    ctx.clip()
    gloss(ctx, top_i[3][0] + 70, top_i[3][1] + 28, 64, 12, 0.35, rot=-0.08)
    for i in range(70):
        x = R.uni(top_i[3][0] - 10, top_i[2][0] + 40)
        y = R.uni(top_i[3][1] + 5, fl_i[1] - 4)
        a = R.uni(0, math.pi)
        col = SPRINKLE_COLS[i % len(SPRINKLE_COLS)]
        stroke_path(ctx, lambda c, x=x, y=y, a=a: (c.move_to(x - math.cos(a) * 4, y - math.sin(a) * 4),
                                                   c.line_to(x + math.cos(a) * 4, y + math.sin(a) * 4)), col, 3)
    ctx.restore()
    # cuts made so far: a groove that shows the sponge inside
    for i in range(cuts):
        p, d = L.cut_line(i)
        seg = _clip_line_to_quad(p, d, top_q)
        if seg is None:
            continue
        a, b = I(*seg[0]), I(*seg[1])
        stroke_path(ctx, lambda c: (c.move_to(*a), c.line_to(*b)), darker(ICING, 0.5), 6)
        stroke_path(ctx, lambda c: (c.move_to(*a), c.line_to(*b)), sponge, 2.4)
        if i >= 4:
            lo = seg[0] if seg[0][1] < seg[1][1] else seg[1]
            fa = I(lo[0], fy)
            fbp = I(lo[0], fb + 3)
            stroke_path(ctx, lambda c: (c.move_to(*fa), c.line_to(*fbp)), darker(sponge, 0.5), 4)
    ctx.new_path()
    icing(ctx)
    outline(ctx)
    ctx.new_path()
    front(ctx)
    outline(ctx)


def serving_plate(ctx, w, h):
    k = 1 / 0.6
    cx, cy = w / 2, h / 2
    shape(ctx, lambda c: ellipse(c, cx, cy, w / 2 - 6, h / 2 - 8), WHITE, k=k, hi=False, shade_dir=(0, -0.05))
    ellipse(ctx, cx, cy - 4, w / 2 - 60, h / 2 - 38)
    set_rgba(ctx, CREAM)
    ctx.fill_preserve()
    outline(ctx, k * 0.6, mix(STRAWBERRY, WHITE, 0.2))
    # scalloped pink rim pattern
    for i in range(28):
        a = i * 2 * math.pi / 28
        x = cx + math.cos(a) * (w / 2 - 32)
        y = cy + math.sin(a) * (h / 2 - 22)
        circle(ctx, x, y, 7)
        set_rgba(ctx, lighter(STRAWBERRY, 0.3))
        ctx.fill()
    gloss(ctx, cx - w * 0.28, cy - h * 0.28, 60, 14, 0.35, rot=-0.2)


# ---- serving dish with cake pieces, cream bowl ---------------------------------------------

DISH = dict(cx=150, rim_y=60, rx=142, ry=44, irx=128, iry=34, bottom=136)
CREAM_BOWL = dict(cx=107, rim_y=45, rx=102, ry=30, irx=91, iry=22, bottom=118)


def _dish_outer(ctx, g):
    cx, ry0, rx, bot = g['cx'], g['rim_y'], g['rx'], g['bottom']
    ctx.move_to(cx - rx, ry0)
    ctx.curve_to(cx - rx, ry0 + (bot - ry0) * 0.9, cx - rx * 0.8, bot, cx, bot)
    ctx.curve_to(cx + rx * 0.8, bot, cx + rx, ry0 + (bot - ry0) * 0.9, cx + rx, ry0)


def _generic_back(ctx, g, col, outer_fn, inside=None):
    def sil(c):
        outer_fn(c, g)
        c.save()
        c.translate(g['cx'], g['rim_y'])
        c.scale(g['rx'], g['ry'])
        c.arc_negative(0, 0, 1, 0, -math.pi)
        c.restore()
        c.close_path()
    shadow(ctx, g['cx'], g['bottom'] - 3, g['rx'] * 0.6, 6)
    shape(ctx, sil, col)
    inside = inside or lighter(col, 0.55)
    ellipse(ctx, g['cx'], g['rim_y'], g['irx'], g['iry'])
    set_rgba(ctx, inside)
    ctx.fill()
    ctx.save()
    ellipse(ctx, g['cx'], g['rim_y'], g['irx'], g['iry'])
    ctx.clip()
    ellipse(ctx, g['cx'], g['rim_y'] - g['iry'] * 0.6, g['irx'] * 1.05, g['iry'] * 0.8)
    set_rgba(ctx, mix(inside, col, 0.5))
    ctx.fill()
    ctx.restore()
    ellipse(ctx, g['cx'], g['rim_y'], g['rx'], g['ry'])
    ellipse(ctx, g['cx'], g['rim_y'], g['irx'], g['iry'])
    ctx.set_fill_rule(1)
    set_rgba(ctx, lighter(col, 0.3))
    ctx.fill()
    ctx.set_fill_rule(0)
    ellipse(ctx, g['cx'], g['rim_y'], g['irx'], g['iry'])
    outline(ctx, 0.8)
    ellipse(ctx, g['cx'], g['rim_y'], g['rx'], g['ry'])
    outline(ctx)


def _generic_front(ctx, g, col, outer_fn, dots=True):
    def fr(c):
        outer_fn(c, g)
        c.line_to(g['cx'] + g['irx'], g['rim_y'])
        c.save()
        c.translate(g['cx'], g['rim_y'])
        c.scale(g['irx'], g['iry'])
        c.arc(0, 0, 1, 0, math.pi)
        c.restore()
        c.close_path()
    shape(ctx, fr, col, hi=True,
          hi_box=(g['cx'] - g['rx'] * 0.6, g['rim_y'] + (g['bottom'] - g['rim_y']) * 0.45,
                  g['rx'] * 0.12, (g['bottom'] - g['rim_y']) * 0.14))
    ctx.save()
    ctx.new_path()
    fr(ctx)
    ctx.clip()
    ellipse(ctx, g['cx'], g['rim_y'], g['rx'], g['ry'])
    ellipse(ctx, g['cx'], g['rim_y'], g['irx'], g['iry'])
    ctx.set_fill_rule(1)
    set_rgba(ctx, lighter(col, 0.3))
    ctx.fill()
    ctx.set_fill_rule(0)
    if dots:
        y = g['rim_y'] + g['iry'] + (g['bottom'] - g['rim_y'] - g['iry']) * 0.5
        for i in range(-3, 4):
            circle(ctx, g['cx'] + i * g['rx'] * 0.24, y + (9 - abs(i) * 2), 6)
            set_rgba(ctx, WHITE, 0.9)
            ctx.fill()
    ctx.restore()
    ctx.new_path()
    fr(ctx)
    outline(ctx)


def dish_back(ctx, w, h):
    _generic_back(ctx, DISH, MINT, _dish_outer)


def dish_front(ctx, w, h):
    _generic_front(ctx, DISH, MINT, _dish_outer)


def cream_bowl_back(ctx, w, h):
    _generic_back(ctx, CREAM_BOWL, BUTTER, _bowl_outer_generic)


def cream_bowl_front(ctx, w, h):
    _generic_front(ctx, CREAM_BOWL, BUTTER, _bowl_outer_generic)


def _bowl_outer_generic(ctx, g):
    _bowl_outer(ctx, g)


# ---- butter dish (back plate and front lip) ---------------------------------------------------

BUTTER_DISH = dict(cx=75, rim_y=58, rx=71, ry=24, irx=60, iry=17, bottom=92)


def butter_dish(ctx, w, h):
    _generic_back(ctx, BUTTER_DISH, BLUEBERRY, _dish_outer)


def butter_dish_front(ctx, w, h):
    _generic_front(ctx, BUTTER_DISH, BLUEBERRY, _dish_outer, dots=False)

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
    # the rack at the height the tin stands on: the tin in the oven is drawn at half size with
    # its centre at design (115, 458), so its foot is at design y 433.5, picture y 177.5
    for x in range(40, 190, 24):
        stroke_path(ctx, lambda c, x=x: (c.move_to(x, 172), c.line_to(x, 180)), GREY, 3)
    stroke_path(ctx, lambda c: (c.move_to(28, 180), c.line_to(192, 180)), GREY, 5)


def oven_door(ctx, w, h, lit=False):
    """The door with a glass window: what is inside shows through it, dim when the oven is
    off, in a warm glow while it bakes."""
    win = (28, 52, w - 56, h - 86, 18)
    def frame(c):
        rrect(c, 4, 4, w - 8, h - 8, 20)
        rrect(c, *win)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    shape(ctx, frame, lighter(OVEN, 0.12))
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    ctx.save()
    ctx.new_path()
    rrect(ctx, *win)
    ctx.clip()
    if lit:
        g = cairo.RadialGradient(w / 2, 52 + (h - 86) * 0.6, 8, w / 2, 52 + (h - 86) * 0.6, w * 0.6)
        g.add_color_stop_rgba(0, 1.0, 0.86, 0.45, 0.55)
        g.add_color_stop_rgba(1, 1.0, 0.62, 0.25, 0.32)
        ctx.set_source(g)
        ctx.paint()
    else:
        set_rgba(ctx, mix(SKY, CHOCOLATE, 0.45), 0.38)
        ctx.paint()
    ctx.move_to(40, 52 + h - 86)
    ctx.line_to(90, 52)
    ctx.line_to(112, 52)
    ctx.line_to(62, 52 + h - 86)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.22)
    ctx.fill()
    ctx.restore()
    ctx.new_path()
    rrect(ctx, *win)
    outline(ctx, width=4)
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


# ---- cupcake tin --------------------------------------------------------------------------------
# Level 3 bakes eight cupcakes in a muffin tin: the tin with paper cups in its eight holes, the
# batter poured into the cups, the cupcakes risen over the tin (drawn so that, squashed towards
# the picture's middle, they look like batter still rising: Level 3 grows them while the oven
# bakes). The same eight cupcakes go on the plate, Level 4 cuts them, and Level 5's pieces are
# their sponge.

TIN_RIM = [(30, 30), (270, 30), (290, 86), (10, 86)]  # outer rim: back left, back right, front
TIN_INSET = 11
TIN_FRONT_BOTTOM = 108
# The holes: (centre x, centre y, rx, ry), back row first.
TIN_HOLES = ([(x, 45, 23, 8) for x in (72, 122, 172, 222)] +
             [(x, 68, 26, 10) for x in (63, 121, 179, 237)])
LINER = lighter(STRAWBERRY, 0.35)
DOME = CUPCAKE_TOP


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


def tray(ctx, w, h):
    """The muffin tin, eight cups pressed into it."""
    shadow(ctx, w / 2, h - 7, w * 0.44, 8)
    for x in (4, w - 22):
        shape(ctx, lambda c, x=x: rrect(c, x, 50, 18, 16, 7), darker(STEEL, 0.15), hi=False, shade=False, lw=4)
    shape(ctx, _tin_front, darker(STEEL, 0.12), hi=False, shade=False)
    # the bulges of the front row's cups under the tin's front wall
    for (x, y, rx, ry) in TIN_HOLES[4:]:
        stroke_path(ctx, lambda c, x=x, rx=rx: c.arc(x, 86, rx * 0.8, 0.35, math.pi - 0.35),
                    darker(STEEL, 0.3), 3)
    shape(ctx, lambda c: poly(c, TIN_RIM), STEEL, shade=False)
    for (x, y, rx, ry) in TIN_HOLES:
        shape(ctx, lambda c, x=x, y=y, rx=rx, ry=ry: ellipse(c, x, y, rx, ry), darker(STEEL, 0.3),
              hi=False, shade=False, lw=3)
        # the cup's round floor deep down, its far wall in the light
        ctx.save()
        ctx.new_path()
        ellipse(ctx, x, y, rx - 2.5, ry - 2)
        ctx.clip()
        flat(ctx, lambda c, x=x, y=y, rx=rx, ry=ry: ellipse(c, x, y + ry * 0.5, rx * 0.72, ry * 0.7), darker(STEEL, 0.48))
        flat(ctx, lambda c, x=x, y=y, rx=rx, ry=ry: ellipse(c, x, y - ry * 0.75, rx * 0.9, ry * 0.5), lighter(STEEL, 0.2), 0.7)
        ctx.restore()
    gloss(ctx, 70, 36, 30, 2.5, 0.5, rot=0)


def _dome(c, x, y, rx, ry, rise):
    """The top of a cupcake over its cup's rim ellipse: `rise` high above the rim."""
    c.move_to(x - rx - 2, y)
    c.curve_to(x - rx - 3, y - rise * 0.9, x - rx * 0.5, y - rise * 1.05, x, y - rise)
    c.curve_to(x + rx * 0.5, y - rise * 1.05, x + rx + 3, y - rise * 0.9, x + rx + 2, y)
    c.curve_to(x + rx * 0.6, y + ry * 0.9, x - rx * 0.6, y + ry * 0.9, x - rx - 2, y)
    c.close_path()


def _draw_dome(ctx, x, y, rx, ry, rise, seed):
    shape(ctx, lambda c: _dome(c, x, y, rx, ry, rise), DOME, hi=False, lw=3.5, shade_dir=(0.06, 0.12))
    gloss(ctx, x - rx * 0.35, y - rise * 0.7, rx * 0.3, rise * 0.12, 0.35, rot=-0.3)
    R = Rand(seed)
    for i in range(4):
        circle(ctx, x + R.uni(-rx * 0.6, rx * 0.6), y - R.uni(rise * 0.2, rise * 0.7), 1.5)
        set_rgba(ctx, darker(DOME, 0.25))
        ctx.fill()


def tray_batter(ctx, w, h, baked=False):
    if not baked:
        # a pink paper cup in each of the tin's cups, batter poured in, glossy, under the rim;
        # the cupcakes take the paper cups with them, so the tin is bare again once served
        for (x, y, rx, ry) in TIN_HOLES:
            shape(ctx, lambda c, x=x, y=y, rx=rx, ry=ry: ellipse(c, x, y, rx - 1, ry - 0.5), LINER,
                  hi=False, shade=False, lw=2.5)
            for i in range(-3, 4):
                stroke_path(ctx, lambda c, x=x, y=y, rx=rx, ry=ry, i=i: (c.move_to(x + i * rx * 0.27, y - ry + 1),
                                                                       c.line_to(x + i * rx * 0.3, y - ry * 0.45)),
                            darker(LINER, 0.1), 1.2)
            shape(ctx, lambda c, x=x, y=y, rx=rx, ry=ry: ellipse(c, x, y + 1.5, rx - 5, ry - 3.2), BATTER,
                  hi=False, shade=False, lw=2.5)
            gloss(ctx, x - rx * 0.3, y + 0.5, rx * 0.3, 1.6, 0.45, rot=0)
        return
    # baked: each cupcake has risen into a golden dome over its cup
    for n, (x, y, rx, ry) in enumerate(TIN_HOLES):
        shape(ctx, lambda c, x=x, y=y, rx=rx, ry=ry: ellipse(c, x, y, rx - 1, ry - 0.5), LINER,
              hi=False, shade=False, lw=2.5)
        _draw_dome(ctx, x, y, rx - 1, ry, 18 if n < 4 else 22, 40 + n)


# ---- the eight cupcakes on the plate, cut in eleven cuts ------------------------------------------

def _cupcake_places():
    """Design points of the eight cupcakes on the plate: (x, rim y, half width), back row first."""
    back = [(x, 232, 36) for x in (466, 541, 616, 691)]
    front = [(x, 196, 40) for x in (430, 510, 590, 670)]
    return back + front


def _plate_cupcake(ctx, x, rim, hw, seed, I):
    """One cupcake: pleated paper cup below the rim, golden dome above. Returns its outline
    path builder (image space) for clipping the cuts."""
    cup_h, rise = hw * 1.0, hw * 0.95
    top_l, top_r = I(x - hw, rim), I(x + hw, rim)
    bot_l, bot_r = I(x - hw * 0.74, rim - cup_h), I(x + hw * 0.74, rim - cup_h)
    def cup(c):
        c.move_to(*top_l)
        c.line_to(*top_r)
        c.line_to(*bot_r)
        c.curve_to(bot_r[0] - hw * 0.3, bot_r[1] + 4, bot_l[0] + hw * 0.3, bot_l[1] + 4, *bot_l)
        c.close_path()
    shape(ctx, cup, LINER, hi=False, shade_dir=(0.08, 0))
    for i in range(1, 8):
        t = i / 8
        a = (top_l[0] + (top_r[0] - top_l[0]) * t, top_l[1] + 3)
        b = (bot_l[0] + (bot_r[0] - bot_l[0]) * t, bot_l[1] - 1)
        stroke_path(ctx, lambda c, a=a, b=b: (c.move_to(*a), c.line_to(*b)), darker(LINER, 0.2), 2.2)
    ctx.new_path()
    cup(ctx)
    outline(ctx)
    cx, cy = I(x, rim)
    ry = hw * 0.22
    _draw_dome(ctx, cx, cy, hw, ry, rise, seed)

    def whole(c):
        cup(c)
        _dome(c, cx, cy, hw, ry, rise)
    return whole


def cake(ctx, w, h, cuts=0):
    """The eight cupcakes from the tin on the plate, seen from the front; frame k shows the
    first k-1 cuts as grooves through them."""
    c0 = L.CAKE_POS
    s = L.CAKE_SIZE
    I = lambda x, y: L.to_img(c0, s, x, y)
    places = _cupcake_places()
    lo = I(places[4][0] - 40, 150)
    hi_ = I(places[7][0] + 40, 150)
    shadow(ctx, (lo[0] + hi_[0]) / 2, lo[1] + 2, (hi_[0] - lo[0]) * 0.55, 8)
    outlines = []
    for n, (x, rim, hw) in enumerate(places):
        outlines.append(_plate_cupcake(ctx, x, rim, hw, 60 + n, I))
    if cuts == 0:
        return
    T = L.CAKE_TOP
    area = [(T['fl'] - 40, 120), (T['fr'] + 40, 120), (T['br'] + 60, 330), (T['bl'] - 60, 330)]
    ctx.save()
    ctx.new_path()
    for o in outlines:
        o(ctx)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    ctx.clip()
    for i in range(cuts):
        p, d = L.cut_line(i)
        seg = _clip_line_to_quad(p, d, area)
        if seg is None:
            continue
        a, b = I(*seg[0]), I(*seg[1])
        stroke_path(ctx, lambda c: (c.move_to(*a), c.line_to(*b)), COCOA, 7)
        stroke_path(ctx, lambda c: (c.move_to(*a), c.line_to(*b)), lighter(SPONGE, 0.35), 3.2)
    ctx.restore()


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

"""The parent's gate (panel, digits, times sign, answer and close buttons), the in-game exit
question (panel, leave and stay buttons) and the "picture saved" badge."""
import math
import cairo
from common import *
import ui as U


def _outlined_text(ctx, w, h, text, size, fill=WHITE, lift=5):
    """Big friendly glyphs: a cocoa outline with a drop below, a flat fill on top."""
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    xb, yb, tw, th, xa, ya = ctx.text_extents(text)
    x = (w - tw) / 2 - xb
    y = (h - th) / 2 - yb - lift / 2
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    for dy in (lift, 0):
        ctx.new_path()
        ctx.move_to(x, y + dy)
        ctx.text_path(text)
        set_rgba(ctx, COCOA)
        ctx.set_line_width(size * 0.16)
        ctx.stroke()
    ctx.new_path()
    ctx.move_to(x, y)
    ctx.text_path(text)
    set_rgba(ctx, fill)
    ctx.fill()


# ---- the parent's gate ---------------------------------------------------------------------------

def gate_panel(ctx, w, h):
    shadow(ctx, w / 2, h - 12, w * 0.45, 10, 0.12)
    shape(ctx, lambda c: rrect(c, 8, 8, w - 16, h - 24, 44), BLUEBERRY)
    # the question sits on a cream band in the upper half; the answers below it on the panel
    shape(ctx, lambda c: rrect(c, 34, 30, w - 68, h * 0.36, 30), CREAM, hi=False, shade=False, lw=4)
    for i in range(10):
        circle(ctx, 70 + i * (w - 140) / 9, h - 42, 5)
        set_rgba(ctx, lighter(BLUEBERRY, 0.5))
        ctx.fill()


def gate_digit(ctx, w, h, digit=0):
    _outlined_text(ctx, w, h, str(digit), h * 0.86, fill=BUTTER)


def gate_times(ctx, w, h):
    cx, cy, s = w / 2, h / 2, min(w, h) * 0.32
    for a, b in (((-1, -1), (1, 1)), ((1, -1), (-1, 1))):
        U._icon_stroke(ctx, lambda c, a=a, b=b: (c.move_to(cx + a[0] * s, cy + a[1] * s),
                                                 c.line_to(cx + b[0] * s, cy + b[1] * s)), s * 0.42)


def gate_answer(ctx, w, h):
    U._pill_body(ctx, w, h, MINT)


def gate_close(ctx, w, h):
    U.round_button(ctx, w, h, col=STRAWBERRY, icon='close')


# ---- the exit question -----------------------------------------------------------------------------

def _door(ctx, cx, cy, s):
    """An open door with a little sun outside: leaving the kitchen."""
    shape(ctx, lambda c: rrect(c, cx - s * 0.42, cy - s * 0.6, s * 0.84, s * 1.2, s * 0.1), SKY, hi=False)
    circle(ctx, cx + s * 0.05, cy - s * 0.22, s * 0.16)
    set_rgba(ctx, BUTTER)
    ctx.fill()
    shape(ctx, lambda c: poly(c, [(cx - s * 0.42, cy - s * 0.6), (cx - s * 0.05, cy - s * 0.48),
                                   (cx - s * 0.05, cy + s * 0.72), (cx - s * 0.42, cy + s * 0.6)]),
          CARAMEL)
    circle(ctx, cx - s * 0.14, cy + s * 0.08, s * 0.05)
    set_rgba(ctx, COCOA)
    ctx.fill()


def exit_panel(ctx, w, h):
    shadow(ctx, w / 2, h - 12, w * 0.45, 10, 0.12)
    shape(ctx, lambda c: rrect(c, 8, 8, w - 16, h - 24, 44), STRAWBERRY)
    shape(ctx, lambda c: rrect(c, 26, 26, w - 52, h - 70, 32), CREAM, hi=False, shade=False, lw=4)
    _door(ctx, w / 2, h * 0.27, h * 0.3)


def exit_leave(ctx, w, h):
    cx, cy, r = U._round_body(ctx, w, h, MINT)
    s = r
    U._icon_stroke(ctx, lambda c: poly(c, [(cx - s * 0.42, cy + s * 0.02), (cx - s * 0.1, cy + s * 0.34),
                                           (cx + s * 0.46, cy - s * 0.32)], False), s * 0.2)


def exit_stay(ctx, w, h):
    U.round_button(ctx, w, h, col=STRAWBERRY, icon='close')


# ---- picture saved ---------------------------------------------------------------------------------

def share_saved(ctx, w, h):
    """A little photo of a cupcake with a green tick badge: the picture is kept."""
    shadow(ctx, w / 2, h - 10, w * 0.36, 8, 0.15)
    fx, fy, fw, fh = 16, 14, w - 52, h - 44
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.rotate(-0.08)
    ctx.translate(-w / 2, -h / 2)
    shape(ctx, lambda c: rrect(c, fx, fy, fw, fh, 14), WHITE, hi=False)
    shape(ctx, lambda c: rrect(c, fx + 14, fy + 14, fw - 28, fh - 44, 8), SKY, hi=False, shade=False, lw=3)
    U.cupcake(ctx, fx + fw / 2, fy + fh - 38, (fh - 44) * 0.62, k=0.6)
    ctx.restore()
    bx, by, br = w - 40, h - 42, 30
    shape(ctx, lambda c: circle(c, bx, by, br), MINT, shade=False)
    U._icon_stroke(ctx, lambda c: poly(c, [(bx - br * 0.45, by + br * 0.02), (bx - br * 0.1, by + br * 0.36),
                                           (bx + br * 0.48, by - br * 0.34)], False), br * 0.2)

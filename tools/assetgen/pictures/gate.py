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
    # the question sits on a cream band in the upper part; the keypad below it on the panel
    shape(ctx, lambda c: rrect(c, 34, 30, w - 68, h * 0.36, 30), CREAM, hi=False, shade=False, lw=4)


def gate_digit(ctx, w, h, digit=0):
    _outlined_text(ctx, w, h, str(digit), h * 0.86, fill=BUTTER)


def gate_times(ctx, w, h):
    """The sum's times sign: a small cocoa glyph of the digits' own kind, no button round it,
    so it cannot be taken for the red close cross."""
    _outlined_text(ctx, w, h, '\u00d7', h * 0.8, fill=COCOA, lift=0)


def gate_equals(ctx, w, h):
    for dy in (-0.13, 0.13):
        stroke_path(ctx, lambda c, dy=dy: (c.move_to(w * 0.22, h * (0.5 + dy)), c.line_to(w * 0.78, h * (0.5 + dy))),
                    COCOA, h * 0.12)


def gate_entry(ctx, w, h):
    """The field the typed digits appear in: a white tray sunk into the cream band."""
    shape(ctx, lambda c: rrect(c, 6, 6, w - 12, h - 12, 22), WHITE, hi=False, shade=False, lw=4)
    for i in range(3):
        x = 24 + i * (w - 48) / 3
        stroke_path(ctx, lambda c, x=x: (c.move_to(x + 10, h - 22), c.line_to(x + (w - 48) / 3 - 10, h - 22)),
                    lighter(COCOA, 0.6), 4)


def _key_body(ctx, w, h, col):
    x, y, ww, hh = 5, 4, w - 10, h - 16
    shape(ctx, lambda c: rrect(c, x, y + 7, ww, hh, 20), darker(col, 0.35), hi=False, shade=False)
    shape(ctx, lambda c: rrect(c, x, y, ww, hh, 20), col, shade=False,
          hi_box=(x + ww * 0.2, y + hh * 0.14, ww * 0.22, hh * 0.1))
    return w / 2, y + hh / 2, hh / 2


def gate_key(ctx, w, h):
    """One key of the keypad; the digit is a picture of its own laid on top."""
    _key_body(ctx, w, h, SKY)


def gate_erase(ctx, w, h):
    """Takes the last typed digit back: a left arrow."""
    cx, cy, r = _key_body(ctx, w, h, BUTTER)
    s = r * 0.62
    U._icon_stroke(ctx, lambda c: (c.move_to(cx + s, cy), c.line_to(cx - s * 0.9, cy)), s * 0.32)
    U._icon_stroke(ctx, lambda c: poly(c, [(cx - s * 0.1, cy - s * 0.75), (cx - s * 0.9, cy),
                                           (cx - s * 0.1, cy + s * 0.75)], False), s * 0.32)


def gate_enter(ctx, w, h):
    """Gives the typed answer: a tick."""
    cx, cy, r = _key_body(ctx, w, h, MINT)
    s = r * 0.9
    U._icon_stroke(ctx, lambda c: poly(c, [(cx - s * 0.5, cy + s * 0.02), (cx - s * 0.12, cy + s * 0.4),
                                           (cx + s * 0.52, cy - s * 0.38)], False), s * 0.24)


def gate_rest(ctx, w, h):
    """The gate resting after a wrong answer: a quiet night sky, a sleeping moon, a few stars."""
    night = darker(BLUEBERRY, 0.35)
    shape(ctx, lambda c: rrect(c, 6, 6, w - 12, h - 12, 32), night, hi=False, shade=False, lw=4)
    mx, my, mr = w * 0.5, h * 0.5, h * 0.3
    # the crescent: the moon's disc less a bite of the sky, each edge outlined where it shows
    bx, by, br = mx + mr * 0.5, my - mr * 0.3, mr * 0.86
    ctx.save()
    ctx.new_path()
    circle(ctx, mx, my, mr)
    ctx.clip()
    ctx.new_path()
    circle(ctx, mx, my, mr)
    circle(ctx, bx, by, br)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.clip()
    ctx.new_path()
    circle(ctx, mx, my, mr)
    set_rgba(ctx, BUTTER)
    ctx.fill()
    ctx.restore()
    ctx.save()
    ctx.new_path()
    ctx.rectangle(0, 0, w, h)
    circle(ctx, bx, by, br)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.clip()
    ctx.new_path()
    circle(ctx, mx, my, mr)
    outline(ctx, 1.0, COCOA, 4)
    ctx.restore()
    ctx.save()
    ctx.new_path()
    circle(ctx, mx, my, mr + 2)
    ctx.clip()
    ctx.new_path()
    circle(ctx, bx, by, br)
    outline(ctx, 1.0, COCOA, 4)
    ctx.restore()
    # a closed eye on the moon
    stroke_path(ctx, lambda c: c.arc(mx - mr * 0.52, my + mr * 0.05, mr * 0.16, 0.2, math.pi - 0.2), COCOA, 4)
    for sx, sy, sr in ((0.16, 0.3, 14), (0.28, 0.7, 9), (0.72, 0.26, 11), (0.84, 0.62, 15), (0.63, 0.78, 8),
                       (0.4, 0.22, 7)):
        shape(ctx, lambda c, sx=sx, sy=sy, sr=sr: star_path(c, w * sx, h * sy, sr, sr * 0.45, soft=0.3),
              lighter(BUTTER, 0.3), shade=False, hi=False, lw=3)
    # soft clouds along the bottom, inside the frame
    ctx.save()
    ctx.new_path()
    rrect(ctx, 6, 6, w - 12, h - 12, 32)
    ctx.clip()
    for cx, r in ((w * 0.12, 34), (w * 0.24, 26), (w * 0.86, 36), (w * 0.74, 24)):
        flat(ctx, lambda c, cx=cx, r=r: circle(c, cx, h - 14, r), lighter(night, 0.25))
    ctx.restore()
    ctx.new_path()
    rrect(ctx, 6, 6, w - 12, h - 12, 32)
    outline(ctx, 1.0, COCOA, 4)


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

# The photo's window in the badge (picture coordinates before the frame's tilt): the game lays
# the saved picture itself over it, at the same tilt (scenes/SavedNotice.cpp).
SAVED_WINDOW = (30, 28, 120, 68)
SAVED_TILT = -0.08


def share_saved(ctx, w, h):
    """A little instant photo with a green tick badge: the picture is kept. The game shows the
    saved picture in its window; the window's sky shows when the picture cannot be read."""
    shadow(ctx, w / 2, h - 10, w * 0.36, 8, 0.15)
    fx, fy, fw, fh = 16, 14, w - 52, h - 44
    wx, wy, ww, wh = SAVED_WINDOW
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.rotate(SAVED_TILT)
    ctx.translate(-w / 2, -h / 2)
    shape(ctx, lambda c: rrect(c, fx, fy, fw, fh, 14), WHITE, hi=False)
    shape(ctx, lambda c: rrect(c, wx, wy, ww, wh, 6), SKY, hi=False, shade=False, lw=3)
    ctx.restore()
    bx, by, br = w - 40, h - 42, 30
    shape(ctx, lambda c: circle(c, bx, by, br), MINT, shade=False)
    U._icon_stroke(ctx, lambda c: poly(c, [(bx - br * 0.45, by + br * 0.02), (bx - br * 0.1, by + br * 0.36),
                                           (bx + br * 0.48, by - br * 0.34)], False), br * 0.2)

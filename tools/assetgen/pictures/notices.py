"""Small badges the game shows over a scene to tell a parent what happened, without words."""
import math
from common import *
import ui as U


def link_not_opened(ctx, w, h):
    """A chain link pulled apart in a little window, with a strawberry cross badge: the page
    the parent asked for could not be opened on this machine."""
    shadow(ctx, w / 2, h - 10, w * 0.36, 8, 0.15)
    fx, fy, fw, fh = 16, 14, w - 52, h - 44
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.rotate(0.06)
    ctx.translate(-w / 2, -h / 2)
    # a window: a white frame, a sky pane and a butter title strip with three dots
    shape(ctx, lambda c: rrect(c, fx, fy, fw, fh, 14), WHITE, hi=False)
    shape(ctx, lambda c: rrect(c, fx + 12, fy + 30, fw - 24, fh - 42, 8), SKY, hi=False, shade=False, lw=3)
    for i in range(3):
        flat(ctx, lambda c, i=i: circle(c, fx + 22 + i * 14, fy + 16, 4.5), COCOA, 0.6)
    # the link: two rounded halves tilted apart, a gap and small sparks between them
    cx, cy = fx + fw / 2, fy + 30 + (fh - 42) / 2
    lw, lh = 46, 24
    for side in (-1, 1):
        ctx.save()
        ctx.translate(cx + side * 26, cy + side * 4)
        ctx.rotate(-0.5 + side * 0.12)
        U._icon_stroke(ctx, lambda c: rrect(c, -lw / 2, -lh / 2, lw, lh, lh / 2), 7)
        ctx.restore()
    for a in (-0.9, 0.0, 0.9):
        x0, y0 = cx + math.cos(a - math.pi / 2) * 8, cy + math.sin(a - math.pi / 2) * 8
        x1, y1 = cx + math.cos(a - math.pi / 2) * 17, cy + math.sin(a - math.pi / 2) * 17
        stroke_path(ctx, lambda c, x0=x0, y0=y0, x1=x1, y1=y1: (c.move_to(x0, y0), c.line_to(x1, y1)),
                    BUTTER, 4)
    ctx.restore()
    # the badge: a strawberry circle with a cross, where the saved badge has its green tick
    bx, by, br = w - 40, h - 42, 30
    shape(ctx, lambda c: circle(c, bx, by, br), STRAWBERRY, shade=False)
    for a, b in (((-1, -1), (1, 1)), ((1, -1), (-1, 1))):
        U._icon_stroke(ctx, lambda c, a=a, b=b: (c.move_to(bx + a[0] * br * 0.36, by + a[1] * br * 0.36),
                                                 c.line_to(bx + b[0] * br * 0.36, by + b[1] * br * 0.36)),
                       br * 0.2)

"""Where pictures end up on screen (design units, y up, 1136 x 640), so that parts drawn in
separate files line up when the game stacks them: bowl rims and their contents, the glass
and its ten layers, the cake and the cut guides of the cutting level.
"""
import math

DESIGN_W, DESIGN_H = 1136, 640


def to_img(img_center, img_size, x, y):
    """Design point -> pixel of a picture whose centre is drawn at img_center."""
    cx, cy = img_center
    w, h = img_size
    return x - cx + w / 2, (cy - y) + h / 2


# ---- bowls (picture coordinates, y down) --------------------------------------------------
BIG_BOWL = dict(w=380, h=230, cx=190, rim_y=92, rx=184, ry=50, irx=170, iry=41, bottom=224)
SMALL_BOWL = dict(w=330, h=200, cx=165, rim_y=90, rx=160, ry=54, irx=146, iry=44, bottom=194)

# Contents are 250 x 90 pictures; the scenes place them a little right of the bowl centre,
# so their surface is drawn left of the picture centre to sit in the middle of the bowl.
CONTENT_W, CONTENT_H = 250, 90
SURFACE_L2 = (115, 47)     # batter and milk in the small bowl of the egg level
SURFACE_L3 = (115, 37)     # batter in the big bowl of the baking level
SURFACE_MELT = (115, 42)   # melting butter / poured batter, used in both bowls
HEAP_CX = 145              # flour heap, anchored low (20 % from the bottom)

# ---- serving glass -------------------------------------------------------------------------
GLASS_POS = (543, 280)
GLASS_SIZE = (260, 340)
GLASS_IN_X0, GLASS_IN_X1 = 437, 649     # inside walls
GLASS_RIM_Y = 434                       # rim ellipse centre
GLASS_BOTTOM_Y = 222                    # inside bottom
LAYER_POINTS = {1: (568, 282), 2: (571, 300), 3: (556, 310), 4: (572, 320), 5: (568, 340),
                6: (553, 360), 7: (572, 370), 8: (568, 400), 9: (568, 395), 10: (572, 450)}
LAYER_POS = {n: (x - 25, y - 35) for n, (x, y) in LAYER_POINTS.items()}
# bottom and top of each layer's band inside the glass
LAYER_BAND = {1: (222, 262), 2: (258, 284), 3: (280, 300), 4: (296, 314), 5: (310, 334),
              6: (330, 350), 7: (346, 364), 8: (360, 380), 9: (376, 394), 10: (390, 430)}
LAYER_W = 256


def layer_size(n):
    cx, cy = LAYER_POS[n]
    b, t = LAYER_BAND[n]
    up = (t + 18) - cy if n < 10 else (t + 76) - cy
    down = cy - (b - 4)
    return LAYER_W, int(2 * max(up, down) + 2)


# ---- cake and its cuts -------------------------------------------------------------------
CAKE_POS = (553, 224)
CAKE_SIZE = (360, 210)
CUT_POINTS = [(492, 212, 0), (495, 230, 0), (490, 250, 0), (485, 274, 0), (383, 238, 0),
              (418, 240, 0), (462, 229, -10), (498, 235, -15), (536, 231, -20),
              (575, 235, -25), (606, 232, -33)]
CUT_X_OFFSET = 68


def cut_line(i):
    """Cut i (0-based) as a point and a unit direction in design coordinates.
    Horizontal cuts run along x; upright cuts are turned by the engine's (clockwise)
    angle, so a negative angle leans their top to the left."""
    X, Y, a = CUT_POINTS[i]
    p = (X + CUT_X_OFFSET, Y)
    if i < 4:
        return p, (1.0, 0.0)
    t = math.radians(a)
    return p, (math.sin(t), math.cos(t))


# Top face of the cake: a trapezoid seen from the front, narrower at the back.
CAKE_TOP = dict(front_y=172, back_y=304, fl=392, fr=726, bl=412, br=660)
CAKE_FRONT_BOTTOM = 126

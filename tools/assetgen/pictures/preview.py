#!/usr/bin/python3
"""Compose the pictures into screens the way the scenes place them (design coordinates,
y up, anchor at the centre unless given), to check by eye that they fit together.

    preview.py [OUT_DIR]     writes one 1136 x 640 PNG per screen (default /tmp/cupcake-preview)
"""
import math
import os
import sys
import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.abspath(os.path.join(HERE, '..', '..', '..', 'assets'))
W, H = 1136, 640
_cache = {}


def img(name):
    if name not in _cache:
        _cache[name] = cairo.ImageSurface.create_from_png(os.path.join(ASSETS, name))
    return _cache[name]


def N(name, x, y, s=1.0, sx=None, sy=None, rot=0.0, anchor=(0.5, 0.5), alpha=1.0, tint=None, kids=()):
    return dict(name=name, x=x, y=y, sx=(sx if sx is not None else s), sy=(sy if sy is not None else s),
                rot=rot, anchor=anchor, alpha=alpha, tint=tint, kids=kids)


def _tinted(surf, tint):
    w, h = surf.get_width(), surf.get_height()
    t = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    c = cairo.Context(t)
    c.set_source_surface(surf)
    c.paint()
    c.set_operator(cairo.OPERATOR_MULTIPLY)
    c.set_source_rgb(*[v / 255 for v in tint])
    c.paint()
    c.set_operator(cairo.OPERATOR_DEST_IN)
    c.set_source_surface(surf)
    c.paint()
    return t


def draw(ctx, node, parent_h=H):
    surf = img(node['name'])
    w, h = surf.get_width(), surf.get_height()
    ctx.save()
    ctx.translate(node['x'], parent_h - node['y'])
    ctx.rotate(math.radians(node['rot']))
    ctx.scale(node['sx'], node['sy'])
    ax, ay = node['anchor']
    ctx.translate(-ax * w, -(1 - ay) * h)
    src = _tinted(surf, node['tint']) if node['tint'] else surf
    ctx.set_source_surface(src, 0, 0)
    ctx.paint_with_alpha(node['alpha'])
    for k in node['kids']:
        draw(ctx, k, h)
    ctx.restore()


def screen(out, nodes):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    ctx = cairo.Context(s)
    ctx.set_source_rgb(0.2, 0.2, 0.2)
    ctx.paint()
    for n in nodes:
        draw(ctx, n)
    s.write_to_png(out)
    return s


def chrome(next_btn=True):
    r = [N('setting_1.png', 64, 592)]
    if next_btn:
        r.append(N('next.png', 1023, 594))
    return r


def level1():
    return [N('level_1_bg.png', 568, 320), N('Main_bowl_back.png', 512, 210),
            N('flor_Bowl_3.png', 519, 171, 0.5, anchor=(0.5, 0.2)),
            N('flor_Bowl.png', 524, 155, 0.8, anchor=(0.5, 0.2)), N('flor_Bowl_2.png', 522, 163, 0.9, anchor=(0.5, 0.2)),
            N('Main_bowl_frint.png', 512, 210),
            N('use_item_1.png', 534, 289), N('use_item_2.png', 250, 310), N('use_item_3.png', 127, 206),
            N('use_item_4.png', 728, 200),
            N('circle_hint.png', 522, 336), N('hand_indigation.png', 545, 300, 0.7),
            N('progress_baar_penal.png', 568, 603), N('progress_baar.png', 568, 603)] + chrome()


def level1_pour():
    return [N('level_1_bg.png', 568, 320), N('Main_bowl_back.png', 512, 210),
            N('flor_Bowl.png', 524, 155, 1.0, anchor=(0.5, 0.2)), N('Main_bowl_frint.png', 512, 210),
            N('use_item_1.png', 534, 289),
            N('use_item_3.png', 670, 420, rot=-50), N('use_item_4.png', 728, 200)] + chrome(False)


def level2():
    butter = N('use_item_6.png', 847, 212, kids=[N('butter.png', 150 / 2 + 7, 150 / 2 - 35), N('buteer_bowl_up.png', 75, 50)])
    eggs_in = [N('egg_bowl.png', x, y) for (x, y) in ((560, 183), (586, 181), (606, 180))]
    eggs = [(167, 255), (155, 225), (245, 250), (238, 220)]
    return ([N('level_1_bg.png', 568, 320), N('mixer_Bowl_back.png', 568, 220),
             N('Level_2_Butter_Ani_6.png', 579, 235), N('Level_2_Milk_Ani_4.png', 578, 234),
            ] + eggs_in + [
             N('mixer_Bowl_up.png', 568, 220, kids=[N('Level_2_Egg_Ani_2.png', 165, 175)]),
             N('Egg_stand.png', 197, 223)] + [N('Level_2_Egg.png', x, y) for (x, y) in eggs[:3]] +
            [N('use_item_5.png', 297, 197), butter, N('use_item_7.png', 200, 312), N('use_item_8.png', 843, 275),
             N('circle_hint.png', 560, 310)] + chrome())


def level2_pour():
    return [N('level_1_bg.png', 568, 320), N('mixer_Bowl_back.png', 568, 220),
            N('Level_2_Butter_Ani_6.png', 579, 235), N('Level_2_Milk_Ani_3.png', 578, 234),
            N('milk_Drop_4.png', 499, 340), N('mixer_Bowl_up.png', 568, 220),
            N('use_item_7.png', 391, 383, rot=70),
            N('milk_Drop_4.png', 594 - 14, 335, sx=-1, sy=1, tint=(250, 177, 71)),
            N('use_item_6.png', 680, 457, rot=-70, kids=[N('butter.png', 82, 40, 0.5), N('buteer_bowl_up.png', 75, 50)])] + chrome(False)


def level2_mix():
    p = (600, 380)
    return [N('level_1_bg.png', 568, 320), N('mixer_Bowl_back.png', 568, 220),
            N('mix_flor_Level_2_5.png', 578, 234), N('mix_flor_Level_2_2.png', 578, 234, alpha=0.6),
            N('flor_Bowl.png', 568, 220, 0.9, anchor=(0.5, 0.2)),
            N('MIxer.png', *p), N('mixer_Bowl_up.png', 568, 220),
            N('circle_hint.png', p[0], p[1] - 150, 0.5, alpha=0.3), N('use_item_9.png', 724, 420, sx=-1, sy=1, rot=-50)] + chrome()


def level3(stage=0):
    bw, bh = 380, 230
    big_kids = [N('flor_Bowl.png', 147, 80, 1.5, anchor=(0.5, 0.2), alpha=0.8 if stage == 0 else 0.0),
                N('Level_2_Butter_Ani_%d.png' % (4 if stage == 0 else 6), bw / 2 + 10, bh / 2 + 15),
                N('Main_bowl_frint.png', bw / 2, bh / 2)]
    sw, sh = 330, 200
    small_kids = [N('mix_flor_5.png', sw / 2 + 5, sh / 2), N('mixer_Bowl_up.png', sw / 2, sh / 2)]
    door_open = stage == 2
    nodes = [N('level_1_bg.png', 568, 320), N('ovan_body.png', 112, 451), N('ovan_hit.png', 112, 582),
             N('ovan_scale.png', 28, 582)]
    if door_open:
        nodes.append(N('mix_plat.png', 115, 458, 0.5, kids=[N('plate_mix.png', 148, 59)]))
    nodes += [N('ovan_Door.png', 113, 330, sx=1, sy=0.2 if door_open else 1, anchor=(0.5, 0)),
              N('ovan_On.png' if stage == 1 else 'ovan_off.png', 185, 583, 0.5), N('level_1_Sealf.png', 568, 320)]
    if stage == 0:
        nodes += [N('Main_bowl_back.png', 256, 205, kids=big_kids), N('Main_bowl_frint.png', 256, 205),
                  N('Color_flow_3.png', 241, 315, tint=(250, 177, 71)),
                  N('mixer_Bowl_back.png', 375, 426, rot=-50, kids=small_kids),
                  N('use_item_8.png', 680, 223), N('mix_plat.png', 714, 224)]
    elif stage == 1:
        nodes += [N('Main_bowl_back.png', 548, 446, rot=50, kids=big_kids),
                  N('mix_plat.png', 714, 224, kids=[N('plate_mix.png', 148, 59, 0.6)]),
                  N('Color_flow_3.png', 683, 320, sx=-1, sy=1, tint=(250, 177, 71)),
                  N('MIxer1.png', 300, 350), N('main_item_11_2.png', 260, 210, 0.6)]
    else:
        nodes += [N('main_item_11_2.png', 260, 210, 0.6), N('plate_mix_main_1.png', 247, 224),
                  N('mix_plat.png', 714, 224, kids=[N('plate_mix_1.png', 148, 59)]),
                  N('hand_indigation.png', 140, 338, 0.7)]
    return nodes + chrome()


def level4(frame=12, cut=4):
    import importlib
    sys.path.insert(0, HERE)
    L = importlib.import_module('layout')
    nodes = [N('level_1_bg.png', 568, 320), N('main_item_11_2.png', 568, 210, 0.6),
             N('plate_mix_main_%d.png' % frame, 553, 224)]
    X, Y, a = L.CUT_POINTS[cut]
    P = (X + 68, Y)
    if cut < 4:
        nodes += [N('arrow_1.png', *P, rot=a)]
        gates = [(P[0] + 165, P[1]), (P[0] - 150, P[1])]
    else:
        nodes += [N('arrow_2.png', *P, rot=a)]
        d = a + 20
        gates = [(P[0] - d, P[1] - 45), (P[0] + d, P[1] + 45)]
    nodes += [N('circle_hint.png', gx, gy, 0.8, alpha=0.25) for gx, gy in gates]
    nodes.append(N('hand_indigation.png', 683 + 68, 195, 0.7))
    return nodes + chrome(False)


def level5(stage=0):
    import importlib
    sys.path.insert(0, HERE)
    L = importlib.import_module('layout')
    import random
    rnd = random.Random(5)
    pieces = [N('cake_Drop_%d.png' % (i % 10 + 1), rnd.randint(55, 230), rnd.randint(38, 103)) for i in range(20)]
    dish = N('drop_Dish.png', 180, 216, kids=pieces + [N('Dish_up.png', 152, 73)])
    bowl_kids = [N('Cream_Bowl.png', 109, 63), N('cream_bowl_up.png', 107, 59)]
    nodes = [N('level_1_bg.png', 568, 320)]
    layers = []
    choice = {3: 1, 4: 2, 6: 3, 7: 1, 8: 2, 9: 1, 10: 1} if stage == 0 else {3: 5, 4: 4, 6: 8, 7: 6, 8: 4, 9: 3, 10: 7}
    top = 10 if stage != 1 else 2
    for n in range(1, top + 1):
        nm = 'Glass_tiem_%d.png' % n if n not in choice else 'Glass_tiem_%d_%d.png' % (n, choice[n])
        if stage == 1 and n == 2:
            nm = 'Level_5_Choco_ani_4.png'
        layers.append(N(nm, *L.LAYER_POS[n]))
    nodes += [N('glass_Back.png', 543, 280)]
    if stage == 1:
        nodes += [N('Cream_Drop_4.png', 508, 322)]
    nodes += layers + [N('glass_Up.png', 543, 280)]
    if stage == 0:
        nodes += [dish, N('cream_bowl_down.png', 185, 251, kids=bowl_kids), N('sub_Panel_.png', 930, 360)]
        for j, y in enumerate((490, 390, 290, 190)):
            nodes.append(N('penal_item_9_%d.png' % (j + 1), 930, y))
        nodes += [N('btn_next_sub.png', 734, 425), N('Next_Last.png', 950, 45)]
    elif stage == 1:
        nodes += [N('cream_bowl_down.png', 401, 440, rot=50, kids=bowl_kids)]
    else:
        nodes += [N('drop_Dish.png', 425, 510, rot=50, kids=pieces[:6] + [N('Dish_up.png', 152, 73)])]
    return nodes + chrome(False)


def main(out):
    os.makedirs(out, exist_ok=True)
    screens = {
        'level1': level1(), 'level1_pour': level1_pour(), 'level2': level2(), 'level2_pour': level2_pour(),
        'level2_mix': level2_mix(), 'level3_pour': level3(0), 'level3_tray': level3(1), 'level3_serve': level3(2),
        'level4_h': level4(5, 3), 'level4_v': level4(12, 10), 'level5': level5(0), 'level5_cream': level5(1),
        'level5_dish': level5(2),
        'main': [N('mainscreen_bg.png', 568, 320), N('mainscreen_title.png', 852, 497), N('mainscreen_play.png', 562, 107),
                 N('mainscreen_soundon.png', 285, 89)],
        'splash': [N('SP_Bg.png', 568, 320), N('SP_Loading_Back.png', 578, 120), N('SP_Loading_Progress.png', 578, 120)],
    }
    for name, nodes in screens.items():
        screen(os.path.join(out, name + '.png'), nodes)
    # the end scene shows the photo of the dessert (drawn without the background) at 0.6
    photo = screen(os.path.join(out, '_photo.png'), [])
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    c = cairo.Context(s)
    c.set_operator(cairo.OPERATOR_SOURCE)
    c.set_source_rgba(0, 0, 0, 0)
    c.paint()
    c.set_operator(cairo.OPERATOR_OVER)
    for n in level5(0)[1:6 + 10]:
        if n['name'].startswith(('glass', 'Glass')):
            draw(c, n)
    _cache['_photo'] = s
    end = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    c = cairo.Context(end)
    draw(c, N('gameover_Bg.png', 568, 320))
    c.save()
    c.translate(939 - W * 0.3, (H - 410) - H * 0.3)
    c.scale(0.6, 0.6)
    c.set_source_surface(s, 0, 0)
    c.paint()
    c.restore()
    draw(c, N('mainscreen_moreapp.png', 1050, 588, 0.6))
    draw(c, N('setting_2.png', 71, 588))
    end.write_to_png(os.path.join(out, 'end.png'))
    rp = screen(os.path.join(out, 'review.png'), level4(1, 0) + [N('RP_BG.png', 568, 320, alpha=150 / 255)])
    c = cairo.Context(rp)
    pw, ph = 580, 420
    stars = [N('RP_Star_Off.png', 93 + 99 * i, 0.55 * ph, kids=[N('RP_Star_On.png', 45, 0.49 * 90)] if i < 4 else [])
             for i in range(5)]
    draw(c, N('RP_Back_Panel.png', 568, 320, kids=[N('RP_Rate_Us.png', pw / 2, 0.83 * ph), N('Rate_Close_Button.png', 537, 368)]
                + stars + [N('RP_Rate.png', pw / 2, 0.25 * ph)]))
    rp.write_to_png(os.path.join(out, 'review.png'))
    os.remove(os.path.join(out, '_photo.png'))
    print('preview screens in', out)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else '/tmp/cupcake-preview')

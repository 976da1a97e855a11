"""Every picture the game names: file name -> (width, height, drawing function, arguments).

To change one picture, change its row here or the function it names, then run
`make_pictures.py FILE.png`.
"""
from functools import partial

import backgrounds as B
import devices as D
import gate as Q
import glass as G
import ingredients as I
import layout as L
import notices as N
import ui as U

FULL = (L.DESIGN_W, L.DESIGN_H)


def _rows():
    r = {}

    def add(name, w, h, fn, **kw):
        r[name] = (w, h, partial(fn, **kw) if kw else fn)

    # backgrounds and full-screen overlays
    add('level_1_bg.png', *FULL, B.level_bg)
    add('mainscreen_bg.png', *FULL, B.main_bg)
    add('SP_Bg.png', *FULL, B.splash_bg)
    add('gameover_Bg.png', *FULL, B.gameover_bg)
    add('level_1_Sealf.png', *FULL, B.shelf)
    add('RP_BG.png', *FULL, U.veil)
    add('Ad_Size.png', 1136, 90, U.ad_band)

    # bowls and what goes in them
    add('Main_bowl_back.png', 380, 230, D.bowl_back, kind='big')
    add('Main_bowl_frint.png', 380, 230, D.bowl_front, kind='big')
    add('mixer_Bowl_back.png', 330, 200, D.bowl_back, kind='small')
    add('mixer_Bowl_up.png', 330, 200, D.bowl_front, kind='small')
    for k, name in ((1, 'flor_Bowl.png'), (2, 'flor_Bowl_2.png'), (3, 'flor_Bowl_3.png')):
        add(name, L.CONTENT_W, L.CONTENT_H, I.flour_heap, kind=k)
    for s in range(1, 6):
        add('mix_flor_%d.png' % s, L.CONTENT_W, L.CONTENT_H, I.batter_mix, level=3, step=s)
        add('mix_flor_Level_2_%d.png' % s, L.CONTENT_W, L.CONTENT_H, I.batter_mix, level=2, step=s)
    for f in range(1, 7):
        add('Level_2_Butter_Ani_%d.png' % f, L.CONTENT_W, L.CONTENT_H, I.butter_melt, frame=f)
        add('Level_2_Milk_Ani_%d.png' % f, L.CONTENT_W, L.CONTENT_H, I.milk_in_bowl, frame=f)

    # counter items
    add('use_item_1.png', 140, 140, I.wooden_spoon)
    add('use_item_2.png', 120, 150, I.flour_bag)
    add('use_item_3.png', 110, 140, I.powder_tin)
    add('use_item_4.png', 120, 140, I.sugar_bag)
    add('use_item_5.png', 120, 140, I.sugar_bag)
    add('use_item_6.png', 150, 100, D.butter_dish)
    add('use_item_7.png', 110, 150, I.milk_carton)
    add('use_item_8.png', 110, 150, D.mixer_icon)
    add('use_item_9.png', 120, 150, I.flour_bag)
    add('butter.png', 72, 48, I.butter_block)
    add('buteer_bowl_up.png', 150, 100, D.butter_dish_front)

    # eggs
    add('Level_2_Egg.png', 64, 80, I.egg)
    add('egg_bowl.png', 80, 120, I.egg_in_bowl)
    add('Egg_stand.png', 210, 120, I.egg_stand)
    for f in range(1, 4):
        add('Level_2_Egg_Ani_%d.png' % f, 130, 150, I.egg_crack, frame=f)

    # streams
    for f in range(1, 5):
        add('milk_Drop_%d.png' % f, 130, 190, I.milk_drop, frame=f)
        add('Cream_Drop_%d.png' % f, 140, 200, I.cream_drop, frame=f)
    for f in range(1, 4):
        add('Color_flow_%d.png' % f, 120, 200, I.color_flow, frame=f)

    # mixer, oven, tray, cake
    add('MIxer.png', 150, 300, D.mixer_frame, frame=0)
    add('MIxer1.png', 150, 300, D.mixer_frame, frame=1)
    add('ovan_body.png', 220, 320, D.oven_body)
    add('ovan_Door.png', 200, 210, D.oven_door)
    add('ovan_Door_On.png', 200, 210, D.oven_door, lit=True)
    add('ovan_hit.png', 96, 50, D.oven_lamp)
    add('ovan_scale.png', 56, 56, D.oven_dial)
    add('ovan_off.png', 170, 170, D.oven_switch, on=False)
    add('ovan_On.png', 170, 170, D.oven_switch, on=True)
    add('mix_plat.png', 300, 118, D.tray)
    add('plate_mix.png', 300, 118, D.tray_batter, baked=False)
    add('plate_mix_1.png', 300, 118, D.tray_batter, baked=True)
    for k in range(1, 13):
        add('plate_mix_main_%d.png' % k, *L.CAKE_SIZE, D.cake, cuts=k - 1)
    add('main_item_11_2.png', 640, 320, D.serving_plate)
    add('arrow_1.png', 320, 40, U.cut_arrow, upright=False)
    add('arrow_2.png', 40, 140, U.cut_arrow, upright=True)

    # dessert glass
    add('drop_Dish.png', 300, 145, D.dish_back)
    add('Dish_up.png', 300, 145, D.dish_front)
    for n in range(1, 11):
        add('cake_Drop_%d.png' % n, 44, 44, I.cake_piece, n=n)
    add('cream_bowl_down.png', 215, 125, D.cream_bowl_back)
    add('cream_bowl_up.png', 215, 125, D.cream_bowl_front)
    add('Cream_Bowl.png', 190, 90, I.cream_in_bowl)
    add('glass_Back.png', *L.GLASS_SIZE, G.glass_back)
    add('glass_Up.png', *L.GLASS_SIZE, G.glass_front)
    for n in range(1, 11):
        w, h = L.layer_size(n)
        if n in (1, 5):
            add('Glass_tiem_%d.png' % n, w, h, G.layer_cake, n=n)
        elif n == 2:
            add('Glass_tiem_2.png', w, h, G.layer_chocolate)
        else:
            add('Glass_tiem_%d.png' % n, w, h, G.layer_topping, n=n)
            for j in range(1, len(G.TOPPINGS[n]) + 1):
                add('Glass_tiem_%d_%d.png' % (n, j), w, h, G.layer_topping, n=n, variant=j)
                add('penal_item_%d_%d.png' % (n, j), 90, 90, G.panel_icon, n=n, variant=j)
    w2, h2 = L.layer_size(2)
    for f in range(1, 7):
        add('Level_5_Choco_ani_%d.png' % f, w2, h2, G.layer_chocolate, frac=f / 6)
    add('sub_Panel_.png', 190, 450, G.sub_panel)
    for n in range(1, 6):
        add('penal_bojcet_%d.png' % n, 120, 200, I.hanging_utensil, n=n)

    # hints and buttons
    add('hand_indigation.png', 150, 170, U.pointing_hand)
    add('circle_hint.png', 130, 130, U.hint_circle)
    add('next.png', 100, 100, U.round_button, col=U.MINT, icon='next')
    # Level 5's photo button keeps next.png and wears this on top, centred
    add('photo_camera.png', 100, 100, U.round_button, col=U.MINT, icon='camera')
    add('btn_next_sub.png', 100, 100, U.round_button, col=U.BLUEBERRY, icon='page')
    add('Next_Last.png', 170, 75, U.pill_button, col=U.MINT, icon='next')
    add('Show_btn.png', 170, 75, U.pill_button, col=U.STRAWBERRY, icon='show')
    add('setting_1.png', 86, 86, U.round_button, col=U.BUTTER, icon='gear')
    add('setting_2.png', 86, 86, U.round_button, col=U.MINT, icon='house')
    add('setting_3.png', 86, 86, U.round_button, col=U.SKY, icon='speaker', on=True)
    add('Setting_3_off.png', 86, 86, U.round_button, col=U.GREY, icon='speaker', on=False)
    add('setting_4.png', 86, 86, U.round_button, col=U.BLUEBERRY, icon='share')
    add('mainscreen_title.png', 480, 200, U.title_emblem)
    add('mainscreen_play.png', 220, 130, U.pill_button, col=U.MINT, icon='play')
    add('mainscreen_soundon.png', 110, 110, U.sound_button, on=True)
    add('mainscreen_soundof.png', 110, 110, U.sound_button, on=False)
    add('mainscreen_moreapp.png', 140, 140, U.round_button, col=U.BUTTER, icon='bag')
    add('SP_Loading_Back.png', 520, 50, U.bar_frame)
    add('SP_Loading_Progress.png', 520, 50, U.bar_fill, col=U.MINT)
    add('progress_baar_penal.png', 420, 46, U.bar_frame)
    add('progress_baar.png', 420, 46, U.bar_fill, col=U.STRAWBERRY)

    # review prompt
    add('RP_Back_Panel.png', 580, 420, U.review_panel)
    add('RP_Rate_Us.png', 380, 90, U.review_title)
    add('RP_Star_Off.png', 90, 90, U.review_star, on=False)
    add('RP_Star_On.png', 90, 90, U.review_star, on=True)
    add('RP_Rate.png', 200, 84, U.pill_button, col=U.MINT, icon='rate')
    add('RP_Contect.png', 200, 84, U.pill_button, col=U.SKY, icon='mail')
    add('Rate_Close_Button.png', 72, 72, U.round_button, col=U.STRAWBERRY, icon='close')

    # parent's gate, exit question, picture saved
    add('gate_panel.png', 660, 440, Q.gate_panel)
    for d in range(10):
        add('gate_digit_%d.png' % d, 64, 96, Q.gate_digit, digit=d)
    add('gate_times.png', 72, 72, Q.gate_times)
    add('gate_equals.png', 72, 72, Q.gate_equals)
    add('gate_entry.png', 230, 110, Q.gate_entry)
    add('gate_key.png', 92, 92, Q.gate_key)
    add('gate_erase.png', 92, 92, Q.gate_erase)
    add('gate_enter.png', 92, 92, Q.gate_enter)
    add('gate_rest.png', 600, 210, Q.gate_rest)
    add('gate_close.png', 80, 80, Q.gate_close)
    add('exit_panel.png', 520, 380, Q.exit_panel)
    add('exit_leave.png', 150, 150, Q.exit_leave)
    add('exit_stay.png', 150, 150, Q.exit_stay)
    add('share_saved.png', 200, 180, Q.share_saved)
    add('link_not_opened.png', 200, 180, N.link_not_opened)
    return r


PICTURES = _rows()

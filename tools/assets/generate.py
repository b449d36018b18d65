#!/usr/bin/env python3
"""Draws every picture and synthesises every sound of the game, and its desktop icons, into assets/.

    python3 tools/assets/generate.py [--out DIR] [--jobs N] [NAME ...]

NAME limits the run to files whose name contains it. The output is the same, byte for byte, on every
run: all randomness is seeded per file and no time stamp is written.
"""

import argparse
import os
import sys
from concurrent.futures import ProcessPoolExecutor

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import board  # noqa: E402
import sounds  # noqa: E402
import ui  # noqa: E402
from ships import render_ship  # noqa: E402
from themes import NORMAL, WHITE  # noqa: E402

PORTRAIT = (720, 1280)
LANDSCAPE = (1280, 720)
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)  # the hicolor theme's usual application icon sizes


def _pictures():
    jobs = {}
    for theme in (NORMAL, WHITE):
        for size in (5, 4, 3, 2):
            for vertical in (False, True):
                name = 'ship%d_%s_%s.png' % (size, 'v' if vertical else 'h', theme.name)
                jobs[name] = (render_ship, (theme, size, vertical))
    for name in ('square', 'highlight', 'target', 'hit', 'miss', 'miss_white', 'miss2_white', 'destroyed',
                 'theme_switch'):
        jobs[name + '.png'] = (getattr(board, name), ())
    for orientation, dims in (('portrait', PORTRAIT), ('landscape', LANDSCAPE)):
        jobs['bg_menu_%s.png' % orientation] = (ui.menu_background, dims)
        jobs['bg_game_normal_%s.png' % orientation] = (ui.game_background, dims)
        jobs['bg_game_white_%s.png' % orientation] = (ui.chart_background, dims)
    for name in ('sound_on', 'sound_off', 'achievements', 'leaderboard', 'sign_in', 'signing', 'feedback', 'info',
                 'share', 'rate', 'more_games', 'settings', 'statistics', 'back', 'chat', 'close', 'check_circle',
                 'online', 'bluetooth', 'wifi', 'singleplayer'):
        jobs['icon_%s.png' % name] = (getattr(ui, name), ())
    jobs['app_icon.png'] = (ui.app_icon, ())
    jobs['button.png'] = (ui.button, (False,))
    jobs['button_pressed.png'] = (ui.button, (True,))
    jobs['panel.png'] = (ui.panel, ())
    jobs['result_overlay.png'] = (ui.overlay, ())
    jobs['hue_saturation.png'] = (ui.hue_saturation, ())
    jobs['spark.png'] = (ui.spark, ())
    jobs['promo_gsd_banner.png'] = (ui.promotion_banner, ())
    jobs['promo_gsd_interstitial.png'] = (ui.promotion_interstitial, ())
    return {os.path.join('pictures', k): v for k, v in jobs.items()}


def _app_icon_at(size):
    icon = ui.app_icon()
    return icon if icon.width == size else icon.downscaled(size, size)


def _desktop_icons():
    """The application icon in the hicolor theme's layout, installed for the desktop's menus."""
    return {os.path.join('icons', 'hicolor', '%dx%d' % (n, n), 'apps', 'gridstrikeduels.png'): (_app_icon_at, (n,))
            for n in ICON_SIZES}


def _sounds():
    clips = {'miss.wav': sounds.miss, 'hit_1.wav': sounds.hit_heavy, 'hit_2.wav': sounds.hit_metal,
             'win.wav': sounds.win, 'lose.wav': sounds.lose}
    return {os.path.join('sounds', k): (v, ()) for k, v in clips.items()}


def _make(item):
    out_dir, rel, (fn, args) = item
    path = os.path.join(out_dir, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    result = fn(*args)
    if rel.endswith('.wav'):
        sounds.save(path, result)
    else:
        result.save(path)
    return rel, os.path.getsize(path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--out', default=os.path.normpath(os.path.join(here, '..', '..', 'assets')))
    parser.add_argument('--jobs', type=int, default=os.cpu_count() or 1)
    parser.add_argument('names', nargs='*')
    args = parser.parse_args()

    jobs = {**_pictures(), **_desktop_icons(), **_sounds()}
    selected = [(args.out, rel, job) for rel, job in sorted(jobs.items())
                if not args.names or any(n in rel for n in args.names)]
    if not selected:
        parser.error('no file matches ' + ' '.join(args.names))
    with ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for rel, size in pool.map(_make, selected):
            print('%8d  %s' % (size, rel))


if __name__ == '__main__':
    main()

"""The grid squares and the theme button.

Every square picture carries the same grid frame, so a fired square keeps its grid line, and leaves
most of its middle see-through: the board draws squares over the ship pictures.
"""

import math
import random

from raster import (Canvas, arc_band, blur, circle, linear, polygon, polyline, radial, rect, ring,
                    rounded_frame, segment, solid, with_alpha, hex_colour as hx)
import themes as th

SQ = 128


def grid_square(fill=th.GRID_FILL, line=th.GRID_LINE):
    c = Canvas(SQ, SQ)
    c.fill(rect(0, 0, SQ, SQ), fill)
    c.fill(rounded_frame(7, 7, SQ - 14, SQ - 14, 12, 1.6), th.GRID_SHINE)
    c.fill(rounded_frame(0, 0, SQ, SQ, 0, 3.0), line)
    return c


def square():
    return grid_square()


def highlight():
    c = grid_square(th.PREVIEW_FILL, th.PREVIEW_LINE)
    c.fill(rounded_frame(5, 5, SQ - 10, SQ - 10, 14, 4.0), with_alpha(th.PREVIEW_LINE, 0.45))
    return c


def target():
    c = grid_square(with_alpha(th.TARGET, 0.14))
    m = SQ / 2
    glow = Canvas(SQ, SQ)
    reticle = ring(m, m, 33, 27)
    for a in range(4):
        ang = a * math.pi / 2
        reticle += segment(m + math.cos(ang) * 18, m + math.sin(ang) * 18,
                           m + math.cos(ang) * 50, m + math.sin(ang) * 50, 5, False)
    reticle += circle(m, m, 5)
    glow.fill(reticle, (1, 1, 1, 1))
    c.shade_mask(blur(glow.alpha_mask(), SQ, SQ, 3), with_alpha(th.TARGET, 0.55))
    c.fill(reticle, th.TARGET)
    # Corner brackets.
    for sx, sy in ((0, 0), (1, 0), (0, 1), (1, 1)):
        x = 10 if sx == 0 else SQ - 10
        y = 10 if sy == 0 else SQ - 10
        dx = 16 if sx == 0 else -16
        dy = 16 if sy == 0 else -16
        c.fill(segment(x, y, x + dx, y, 5) + segment(x, y, x, y + dy, 5), th.TARGET)
    return c


def _jagged(rng, cx, cy, r_out, r_in, points, wobble):
    pts = []
    for i in range(points * 2):
        r = (r_out if i % 2 == 0 else r_in) * (1 + rng.uniform(-wobble, wobble))
        a = 2 * math.pi * i / (points * 2) + rng.uniform(-0.08, 0.08)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [solid(pts)]


def hit():
    rng = random.Random(1101)
    c = grid_square(hx('3a1206', 0.28))
    m = SQ / 2
    c.fill(circle(m, m, 58), radial(m, m, 58, [(0.0, with_alpha(th.FIRE, 0.65)), (0.55, with_alpha(th.FIRE_DEEP, 0.35)),
                                                (1.0, with_alpha(th.FIRE_DEEP, 0.0))]))
    smoke = Canvas(SQ, SQ)
    for k in range(8):
        a = 2 * math.pi * k / 8 + rng.uniform(-0.3, 0.3)
        r = rng.uniform(32, 42)
        smoke.fill(circle(m + math.cos(a) * r, m + math.sin(a) * r, rng.uniform(9, 13)), (0, 0, 0, 1))
    c.shade_mask(blur(smoke.alpha_mask(), SQ, SQ, 4), with_alpha(th.SMOKE, 0.5))
    c.fill(_jagged(rng, m, m, 50, 24, 11, 0.18), th.FIRE_DEEP)
    c.fill(_jagged(rng, m, m, 42, 21, 9, 0.2), th.FIRE)
    c.fill(_jagged(rng, m, m + 1, 30, 16, 8, 0.2), th.FIRE_BRIGHT)
    c.fill(circle(m, m + 2, 12), radial(m, m + 2, 12, [(0.0, th.FIRE_CORE), (1.0, with_alpha(th.FIRE_BRIGHT, 0.0))]))
    for k in range(9):
        a = rng.uniform(0, 2 * math.pi)
        r0, r1 = rng.uniform(44, 50), rng.uniform(54, 60)
        c.fill(segment(m + math.cos(a) * r0, m + math.sin(a) * r0, m + math.cos(a) * r1, m + math.sin(a) * r1, 3),
               th.FIRE_BRIGHT)
    return c


def destroyed():
    rng = random.Random(2207)
    c = grid_square(with_alpha(th.CHAR_RED, 0.58), th.CHAR_LINE)
    soot = Canvas(SQ, SQ)
    for k in range(14):
        soot.fill(circle(rng.uniform(14, SQ - 14), rng.uniform(14, SQ - 14), rng.uniform(7, 16)), (0, 0, 0, 1))
    c.shade_mask(blur(soot.alpha_mask(), SQ, SQ, 5), hx('0a0403', 0.55))
    # Scorched cross: the square is out of the fight.
    c.fill(segment(30, 30, SQ - 30, SQ - 30, 9) + segment(SQ - 30, 30, 30, SQ - 30, 9), hx('140605', 0.7))
    c.fill(segment(32, 32, SQ - 32, SQ - 32, 3.5) + segment(SQ - 32, 32, 32, SQ - 32, 3.5), hx('d5462a', 0.8))
    for k in range(10):
        c.fill(circle(rng.uniform(16, SQ - 16), rng.uniform(16, SQ - 16), rng.uniform(1.4, 2.6)), hx('ff9a3c', 0.9))
    c.fill(rounded_frame(4, 4, SQ - 8, SQ - 8, 8, 3.0), hx('2a0705', 0.55))
    return c


def _splash(c, colour, seed, rings=((14, 5.0, 1.0), (27, 3.5, 0.75), (40, 2.5, 0.5)), droplets=8):
    rng = random.Random(seed)
    m = SQ / 2
    for r, w, a in rings:
        c.fill(ring(m, m, r + w / 2, r - w / 2), with_alpha(colour, colour[3] * a))
    c.fill(circle(m, m, 5.5), colour)
    for k in range(droplets):
        a = 2 * math.pi * k / droplets + rng.uniform(-0.25, 0.25)
        r = rng.uniform(46, 54)
        c.fill(circle(m + math.cos(a) * r, m + math.sin(a) * r, rng.uniform(2.0, 3.4)), with_alpha(colour, colour[3] * 0.7))


def miss():
    c = grid_square()
    _splash(c, th.SPLASH, 301)
    return c


def miss_white():
    c = grid_square()
    _splash(c, with_alpha(th.INK_BLUE, 0.9), 302)
    return c


def miss2_white():
    """The second chart mark for a miss: a plotted sounding, a bold dot in a thin circle."""
    c = grid_square()
    m = SQ / 2
    c.fill(ring(m, m, 30, 27), with_alpha(th.INK_BLUE, 0.85))
    c.fill(circle(m, m, 12), with_alpha(th.INK_BLUE, 0.92))
    for a in range(4):
        ang = math.pi / 4 + a * math.pi / 2
        c.fill(segment(m + math.cos(ang) * 36, m + math.sin(ang) * 36,
                       m + math.cos(ang) * 46, m + math.sin(ang) * 46, 3.2), with_alpha(th.INK_BLUE, 0.8))
    return c


def theme_switch():
    size = 128
    m = size / 2
    c = Canvas(size, size)
    shadow = Canvas(size, size)
    shadow.fill(circle(m, m + 3, 58), (0, 0, 0, 1))
    c.shade_mask(blur(shadow.alpha_mask(), size, size, 3), hx('000000', 0.5))
    c.fill(circle(m, m, 58), linear(0, 6, 0, 122, [(0.0, th.STEEL_LIGHT), (0.5, th.STEEL), (1.0, th.STEEL_DARK)]))
    c.fill(circle(m, m, 50), th.STEEL_DARK)
    face = 47.0
    dark = Canvas(size, size).mask(circle(m, m, face))
    # Upper-left half: the dark sea theme; lower-right half: the paper chart theme.
    c.fill(circle(m, m, face), linear(20, 20, 108, 108, [(0.0, th.SEA_TOP), (1.0, th.SEA_BOTTOM)]))
    chart = polygon([(m - 80, m + 80), (m + 80, m - 80), (m + 80, m + 80)])
    c.fill(chart, th.PAPER, clip=dark)
    chart_mask = Canvas(size, size).mask(chart)
    half = [a * b for a, b in zip(dark, chart_mask)]
    for k in range(-3, 4):
        x = m + k * 14
        c.fill(rect(x - 0.9, 0, 1.8, size), with_alpha(th.INK, 0.35), clip=half)
        c.fill(rect(0, x - 0.9, size, 1.8), with_alpha(th.INK, 0.35), clip=half)
    sea = [a * (1 - b) for a, b in zip(dark, chart_mask)]
    for k in range(3):
        y = 38 + k * 13
        pts = [(14 + i * 3, y + math.sin(i * 0.55 + k) * 3 - i * 0.9) for i in range(22)]
        c.fill(polyline(pts, 2.6), with_alpha(th.SPLASH, 0.75), clip=sea)
    c.fill(segment(m - 50, m + 50, m + 50, m - 50, 3.5, False), th.STEEL_LIGHT, clip=dark)
    c.fill(ring(m, m, face + 1.5, face - 1.0), with_alpha(th.INK, 0.6))
    c.fill(arc_band(m, m, 54, 2.0, math.pi * 1.05, math.pi * 1.45), hx('ffffff', 0.55))
    return c

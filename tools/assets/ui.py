"""Interface pictures: menu icons, the application icon, backgrounds, plates, the result overlay and the spark."""

import colorsys
import math
import random

from raster import (Canvas, arc_band, bezier, blur, circle, ellipse, hole, linear, polygon, polyline, radial, rect,
                    ring, rounded_frame, rounded_rect, segment, star, with_alpha, mix, hex_colour as hx)
import themes as th
from ships import ShipPainter

ICON = 128


# ---------------------------------------------------------------- icons

def _icon(draw, colour=th.ICON):
    """A light glyph with a soft shadow beneath, readable on dark and mid-tone buttons."""
    glyph = Canvas(ICON, ICON)
    draw(glyph, colour)
    out = Canvas(ICON, ICON)
    out.shade_mask(blur(glyph.alpha_mask(), ICON, ICON, 3), th.ICON_SHADOW, dx=0, dy=3)
    out.draw(glyph)
    return out


def _speaker(c, colour):
    c.fill(polygon([(20, 50), (40, 50), (64, 28), (64, 100), (40, 78), (20, 78)]), colour)


def sound_on():
    def draw(c, colour):
        _speaker(c, colour)
        c.fill(arc_band(66, 64, 17, 8, -0.85, 0.85, True), colour)
        c.fill(arc_band(66, 64, 33, 8, -0.9, 0.9, True), colour)
    return _icon(draw)


def sound_off():
    def draw(c, colour):
        _speaker(c, colour)
        c.fill(segment(80, 50, 106, 78, 9) + segment(106, 50, 80, 78, 9), colour)
    return _icon(draw)


def achievements():
    def draw(c, colour):
        cup = [(36, 22), (92, 22)]
        cup += bezier((92, 22), (92, 58), (80, 72), (64, 74))[1:]
        cup += bezier((64, 74), (48, 72), (36, 58), (36, 22))[1:-1]
        c.fill(polygon(cup), colour)
        c.fill(arc_band(36, 40, 12, 7, math.pi / 2, 3 * math.pi / 2), colour)
        c.fill(arc_band(92, 40, 12, 7, -math.pi / 2, math.pi / 2), colour)
        c.fill(rect(58, 72, 12, 18), colour)
        c.fill(rounded_rect(40, 88, 48, 14, 4), colour)
        c.erase(star(64, 44, 13, 5.5, 5))
    return _icon(draw)


def leaderboard():
    def draw(c, colour):
        c.fill(rounded_rect(16, 62, 30, 44, 4) + rounded_rect(49, 36, 30, 70, 4) + rounded_rect(82, 76, 30, 30, 4), colour)
        c.erase(polygon([(57, 51), (63, 45), (69, 45), (69, 70), (62, 70), (62, 55), (57, 57)]))
        c.fill(star(64, 20, 11, 5, 5), colour)
    return _icon(draw)


def sign_in():
    """A game pad: the game service's sign-in."""
    def draw(c, colour):
        c.fill(rounded_rect(14, 40, 100, 46, 23) + circle(34, 80, 19) + circle(94, 80, 19), colour)
        cross = [(30, 56), (38, 56), (38, 48), (46, 48), (46, 56), (54, 56), (54, 64), (46, 64), (46, 72), (38, 72),
                 (38, 64), (30, 64)]
        c.erase(polygon(cross))
        for x, y in ((84, 56), (96, 64), (84, 72), (72, 64)):
            c.erase(circle(x + 2, y, 4.6))
    return _icon(draw)


def signing():
    """The busy mark shown while signing in."""
    def draw(c, colour):
        c.fill(arc_band(64, 64, 38, 11, -math.pi / 2, math.pi, True), colour)
        c.fill(arc_band(64, 64, 38, 11, math.pi * 1.12, math.pi * 1.34, True), with_alpha(colour, 0.55))
    return _icon(draw)


def feedback():
    """An envelope: a message to the makers."""
    def draw(c, colour):
        c.fill(rounded_rect(16, 32, 96, 66, 9), colour)
        c.erase(polyline([(22, 40), (64, 72), (106, 40)], 7))
        c.erase(segment(22, 92, 50, 68, 5) + segment(106, 92, 78, 68, 5))
    return _icon(draw)


def info():
    def draw(c, colour):
        c.fill(circle(64, 64, 48), colour)
        c.erase(circle(64, 38, 8) + rounded_rect(56, 54, 16, 44, 5))
    return _icon(draw)


def share():
    def draw(c, colour):
        pts = [(90, 32), (38, 64), (90, 96)]
        c.fill(polyline(pts, 8), colour)
        for x, y in pts:
            c.fill(circle(x, y, 15), colour)
    return _icon(draw)


def rate():
    def draw(c, colour):
        c.fill(star(64, 68, 52, 22, 5), colour)
    return _icon(draw)


def more_games():
    def draw(c, colour):
        for x, y in ((20, 20), (68, 20), (20, 68), (68, 68)):
            c.fill(rounded_rect(x, y, 40, 40, 9), colour)
        c.erase(circle(88, 88, 9))
    return _icon(draw)


def settings():
    def draw(c, colour):
        teeth = 8
        pts = []
        for i in range(teeth * 4):
            a = 2 * math.pi * i / (teeth * 4) - math.pi / 2
            r = 50 if (i % 4) in (1, 2) else 38
            pts.append((64 + r * math.cos(a), 64 + r * math.sin(a)))
        c.fill(polygon(pts), colour)
        c.erase(circle(64, 64, 16))
    return _icon(draw)


def statistics():
    def draw(c, colour):
        c.fill(polyline([(20, 18), (20, 106), (110, 106)], 8), colour)
        line = [(36, 88), (58, 60), (76, 74), (104, 36)]
        c.fill(polyline(line, 8), colour)
        for x, y in line:
            c.fill(circle(x, y, 8), colour)
    return _icon(draw)


def back():
    def draw(c, colour):
        c.fill(polyline([(62, 26), (24, 64), (62, 102)], 13) + segment(24, 64, 106, 64, 13), colour)
    return _icon(draw)


def chat():
    def draw(c, colour):
        c.fill(rounded_rect(14, 20, 100, 70, 20) + polygon([(34, 84), (26, 110), (62, 88)]), colour)
        for x in (42, 64, 86):
            c.erase(circle(x, 55, 7))
    return _icon(draw)


def close():
    def draw(c, colour):
        c.fill(segment(30, 30, 98, 98, 13) + segment(98, 30, 30, 98, 13), colour)
    return _icon(draw)


def check_circle():
    def draw(c, colour):
        c.fill(circle(64, 64, 50), linear(0, 14, 0, 114, [(0.0, hx('49d67c')), (1.0, hx('1f9a4c'))]))
        c.fill(polyline([(38, 66), (56, 84), (92, 46)], 13), colour)
    return _icon(draw)


def online():
    """A globe: play over the internet."""
    def draw(c, colour):
        c.fill(ring(64, 64, 48, 40), colour)
        c.fill(ellipse(64, 64, 22, 44) + [hole(ellipse(64, 64, 15, 37)[0])], colour)
        c.fill(segment(20, 64, 108, 64, 7, False), colour)
        for y in (42, 86):
            half = math.sqrt(44 ** 2 - (y - 64) ** 2)
            c.fill(segment(64 - half, y, 64 + half, y, 6, False), colour)
    return _icon(draw)


def bluetooth():
    def draw(c, colour):
        c.fill(polyline([(38, 42), (88, 84), (64, 106), (64, 22), (88, 44), (38, 86)], 9), colour)
    return _icon(draw)


def wifi():
    def draw(c, colour):
        for r in (22, 42, 62):
            c.fill(arc_band(64, 102, r, 10, -math.pi * 0.78, -math.pi * 0.22, True), colour)
        c.fill(circle(64, 102, 8), colour)
    return _icon(draw)


def singleplayer():
    """A crosshair on a ship: play against the computer."""
    def draw(c, colour):
        c.fill(ring(64, 64, 46, 38), colour)
        for a in range(4):
            ang = a * math.pi / 2
            c.fill(segment(64 + math.cos(ang) * 26, 64 + math.sin(ang) * 26,
                           64 + math.cos(ang) * 58, 64 + math.sin(ang) * 58, 8, False), colour)
        c.fill(circle(64, 64, 9), colour)
    return _icon(draw)


# ---------------------------------------------------------------- plates

def button(pressed=False):
    """A steel button plate, meant to be stretched by its 32-pixel borders (nine-slice)."""
    size = 96
    c = Canvas(size, size)
    top, bottom = (th.STEEL, th.STEEL_DARK) if not pressed else (th.STEEL_DARK, mix(th.STEEL_DARK, th.STEEL, 0.4))
    c.fill(rounded_rect(0, 0, size, size, 22), hx('0a1016'))
    c.fill(rounded_rect(2.5, 2.5, size - 5, size - 5, 19.5), linear(0, 2, 0, size - 2, [(0.0, top), (1.0, bottom)]))
    if not pressed:
        c.fill(rounded_frame(2.5, 2.5, size - 5, size - 5, 19.5, 2.0), hx('ffffff', 0.28))
    c.fill(rounded_frame(8, 8, size - 16, size - 16, 14, 1.5), hx('000000', 0.18))
    return c


def panel():
    """A dialog and list plate of deep sea glass with a steel rim (nine-slice, 40-pixel borders)."""
    size = 128
    c = Canvas(size, size)
    c.fill(rounded_rect(0, 0, size, size, 28), with_alpha(th.STEEL_LIGHT, 0.95))
    c.fill(rounded_rect(3, 3, size - 6, size - 6, 25),
           linear(0, 0, 0, size, [(0.0, with_alpha(hx('143b5a'), 0.94)), (1.0, with_alpha(hx('071625'), 0.96))]))
    c.fill(rounded_frame(9, 9, size - 18, size - 18, 19, 1.5), hx('9fd8ff', 0.18))
    return c


def overlay():
    """The veil over the board behind the result: light enough for black text, the board still hinted."""
    size = 128
    c = Canvas(size, size)
    c.fill_all(radial(64, 64, 90, [(0.0, hx('f7fbff', 0.84)), (1.0, hx('e3edf5', 0.72))]))
    return c


def hue_saturation():
    """The colour picker's field: hue from left to right, saturation from the bottom up, full value.

    The game reads it pixel by pixel, one pixel per canvas unit, so its size is the field's size.
    """
    w, h = 720, 400
    c = Canvas(w, h)
    for j in range(h):
        saturation = 1.0 - j / (h - 1)  # row 0 is the top
        for i in range(w):
            k = j * w + i
            c.r[k], c.g[k], c.b[k] = colorsys.hsv_to_rgb(i / w, saturation, 1.0)
            c.a[k] = 1.0
    return c


def spark():
    """A firework particle: a white glow with a bright core, tinted by the particle's colour."""
    size = 32
    c = Canvas(size, size)
    c.fill(circle(16, 16, 16), radial(16, 16, 16, [(0.0, (1.0, 1.0, 1.0, 1.0)), (0.25, (1.0, 1.0, 1.0, 0.95)),
                                                  (0.6, (1.0, 1.0, 1.0, 0.35)), (1.0, (1.0, 1.0, 1.0, 0.0))]))
    return c


# ---------------------------------------------------------------- backgrounds

def _wave_marks(c, rng, count, colour, width=2.4, scale=1.0):
    w, h = c.width, c.height
    cols = max(1, int(math.sqrt(count * w / h)))
    rows = max(1, count // cols)
    for r in range(rows):
        for k in range(cols):
            x = (k + rng.uniform(0.1, 0.9)) * w / cols
            y = (r + rng.uniform(0.1, 0.9)) * h / rows
            span = rng.uniform(30, 56) * scale
            lift = span * 0.09
            pts = [(x + span * (i / 16 - 0.5), y - lift * math.sin(2 * math.pi * i / 16)) for i in range(17)]
            alpha = colour[3] * rng.uniform(0.6, 1.0)
            c.fill(polyline(pts, width), with_alpha(colour, alpha))


def _sea(w, h, stops, seed, marks, mark_colour):
    """Sea from above: a vertical gradient with scattered wave crests. The gradient stays
    one-dimensional: rows that repeat compress to almost nothing."""
    rng = random.Random(seed)
    c = Canvas(w, h)
    c.fill_all(linear(0, 0, 0, h, stops))
    _wave_marks(c, rng, marks, mark_colour, scale=min(w, h) / 720)
    return c


def _compass(c, cx, cy, r, colour, fill=None):
    c.fill(ring(cx, cy, r, r - 2.5), colour)
    c.fill(ring(cx, cy, r * 0.72, r * 0.72 - 1.8), colour)
    for k in range(32):
        a = 2 * math.pi * k / 32
        inner = r * (0.86 if k % 4 == 0 else 0.92)
        c.fill(segment(cx + math.cos(a) * inner, cy + math.sin(a) * inner,
                       cx + math.cos(a) * (r - 2.5), cy + math.sin(a) * (r - 2.5), 1.6, False), colour)
    for k in range(8):
        a = -math.pi / 2 + k * math.pi / 4
        length = r * (0.95 if k % 2 == 0 else 0.6)
        side = r * 0.11
        tip = (cx + math.cos(a) * length, cy + math.sin(a) * length)
        left = (cx + math.cos(a - math.pi / 2) * side, cy + math.sin(a - math.pi / 2) * side)
        right = (cx + math.cos(a + math.pi / 2) * side, cy + math.sin(a + math.pi / 2) * side)
        c.fill(polygon([tip, left, (cx, cy)]), colour)
        c.fill(polygon([tip, (cx, cy), right]), fill or with_alpha(colour, colour[3] * 0.35))


def menu_background(w, h):
    c = _sea(w, h, [(0.0, hx('3a8fc2')), (0.25, hx('2672a3')), (0.65, hx('134a73')), (1.0, hx('071a2f'))], 41, 70,
             hx('d9f1ff', 0.13))
    m = min(w, h)
    cx, cy = w / 2, h * (0.62 if h > w else 0.58)
    reach = m * 0.56
    for k in range(1, 5):
        c.fill(ring(cx, cy, reach * k / 4, reach * k / 4 - 2.2), hx('bfe8ff', 0.09))
    c.fill(segment(cx - m * 0.7, cy, cx + m * 0.7, cy, 1.6), hx('bfe8ff', 0.07))
    c.fill(segment(cx, cy - m * 0.7, cx, cy + m * 0.7, 1.6), hx('bfe8ff', 0.07))
    # The radar's sweep line.
    a1 = -math.pi * 0.22
    c.fill(segment(cx, cy, cx + math.cos(a1) * reach, cy + math.sin(a1) * reach, 3.0), hx('7fffd0', 0.28))
    return c


def game_background(w, h):
    return _sea(w, h, [(0.0, th.DEEP_TOP), (0.55, hx('0a1f33')), (1.0, th.DEEP_BOTTOM)], 43, 46, hx('bfe3ff', 0.08))


def chart_background(w, h):
    """The white theme's sea chart: paper with a ruled grid and a compass rose, all faint, so that the
    board's own grid and the dark text over it stand out."""
    c = Canvas(w, h)
    c.fill_all(linear(0, 0, 0, h, [(0.0, th.PAPER_SHADE), (0.3, th.PAPER), (0.7, th.PAPER), (1.0, th.PAPER_SHADE)]))
    step = min(w, h) / 18
    line = hx('6f97b8', 0.16)
    strong = hx('4f7ea6', 0.22)
    x = (w / 2) % step
    while x < w:
        c.fill(rect(x - 0.6, 0, 1.2, h), line)
        x += step
    y = (h / 2) % step
    while y < h:
        c.fill(rect(0, y - 0.6, w, 1.2), line)
        y += step
    major = step * 6
    x = (w / 2) % major
    while x < w:
        c.fill(rect(x - 1.2, 0, 2.4, h), strong)
        x += major
    y = (h / 2) % major
    while y < h:
        c.fill(rect(0, y - 1.2, w, 2.4), strong)
        y += major
    m = min(w, h)
    c.fill(rounded_frame(m * 0.03, m * 0.03, w - m * 0.06, h - m * 0.06, 0, 3.0), with_alpha(th.INK, 0.3))
    c.fill(rounded_frame(m * 0.045, m * 0.045, w - m * 0.09, h - m * 0.09, 0, 1.4), with_alpha(th.INK, 0.22))
    _compass(c, w - m * 0.2, h - m * 0.2, m * 0.13, with_alpha(th.INK, 0.25), with_alpha(th.PAPER, 0.9))
    return c


# ---------------------------------------------------------------- application icon

def app_icon():
    size = 256
    c = Canvas(size, size)
    shape = rounded_rect(8, 8, size - 16, size - 16, 54)
    clip = c.mask(shape)
    c.fill(shape, radial(size * 0.35, size * 0.25, size * 0.95, [(0.0, hx('2e86ba')), (1.0, hx('061a30'))]))
    for k in range(1, 8):
        v = k * size / 8
        c.fill(rect(v - 0.8, 0, 1.6, size), hx('bfe8ff', 0.12), clip=clip)
        c.fill(rect(0, v - 0.8, size, 1.6), hx('bfe8ff', 0.12), clip=clip)
    ship = ShipPainter(th.NORMAL, 4).draw()
    shadow = Canvas(size, size)
    shadow.draw_transformed(ship, 126, 136, 0.5, -0.72)
    c.shade_mask(blur(shadow.alpha_mask(), size, size, 4), hx('000000', 0.5), dx=4, dy=6)
    c.draw(shadow)
    # The target reticle over the bow.
    tx, ty = 178, 92
    c.fill(ring(tx, ty, 34, 28), th.TARGET)
    for a in range(4):
        ang = a * math.pi / 2
        c.fill(segment(tx + math.cos(ang) * 20, ty + math.sin(ang) * 20,
                       tx + math.cos(ang) * 46, ty + math.sin(ang) * 46, 6, False), th.TARGET)
    c.fill(rounded_frame(8, 8, size - 16, size - 16, 54, 4), hx('c3ced6', 0.9))
    return c


def _promotion(width, height, ship_x, ship_y, ship_scale, reticle):
    """A promotion of the game itself: night sea with the chart grid, a warship under fire."""
    c = Canvas(width, height)
    c.fill(rect(0, 0, width, height), linear(0, 0, 0, height, [(0.0, hx('0b3556')), (1.0, hx('04121f'))]))
    step = min(width, height) / 4
    k = 1
    while k * step < max(width, height):
        v = k * step
        c.fill(rect(v - 0.7, 0, 1.4, height), hx('bfe8ff', 0.10))
        c.fill(rect(0, v - 0.7, width, 1.4), hx('bfe8ff', 0.10))
        k += 1
    ship = ShipPainter(th.NORMAL, 5).draw()
    shadow = Canvas(width, height)
    shadow.draw_transformed(ship, ship_x, ship_y, ship_scale, -0.08)
    c.shade_mask(blur(shadow.alpha_mask(), width, height, 3), hx('000000', 0.5), dx=3, dy=5)
    c.draw(shadow)
    tx, ty, r = reticle
    c.fill(ring(tx, ty, r, r * 0.82), th.TARGET)
    for a in range(4):
        ang = a * math.pi / 2
        c.fill(segment(tx + math.cos(ang) * r * 0.55, ty + math.sin(ang) * r * 0.55,
                       tx + math.cos(ang) * r * 1.35, ty + math.sin(ang) * r * 1.35, r * 0.16, False), th.TARGET)
    c.fill(rounded_frame(2, 2, width - 4, height - 4, min(width, height) * 0.08, 3), hx('c3ced6', 0.8))
    return c


def promotion_banner():
    return _promotion(320, 100, 150, 52, 0.32, (238, 44, 20))


def promotion_interstitial():
    return _promotion(600, 900, 300, 470, 0.9, (420, 400, 64))

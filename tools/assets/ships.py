"""Top-down warships, one per size: carrier (5), battleship (4), cruiser (3), destroyer (2).

Each ship is drawn lying with the bow to the right; the upright picture is the same drawing turned a
quarter counter-clockwise, so the bow points up. The drop shadow is added after turning, so it falls
the same way in both pictures.
"""

import math

from raster import (Canvas, blur, circle, ellipse, linear, polygon, polyline, radial, rect,
                    rounded_rect, segment, bezier, solid, with_alpha, mix)

CELL = 128  # pixels per grid square


class ShipPainter:
    def __init__(self, theme, size):
        self.t = theme
        self.size = size
        self.length = size * CELL
        self.canvas = Canvas(self.length, CELL)
        self.cy = CELL / 2

    # -------------------------------------------------------- drawing primitives

    def part(self, shape, paint, outline=None):
        """Draws a shape given as inset -> path: the ink outline first, then the body inside it."""
        ow = self.t.outline_width if outline is None else outline
        if ow > 0:
            self.canvas.fill(shape(0.0), self.t.outline)
        self.canvas.fill(shape(ow), paint)

    def shade(self, y0, y1, edge, mid):
        """A paint that is lighter along the middle of the beam, as a curved surface looks from above."""
        if not self.t.shaded:
            return linear(0, y0, 0, y1, [(0.0, mid), (1.0, mid)])
        return linear(0, y0, 0, y1, [(0.0, edge), (0.45, mid), (0.55, mid), (1.0, edge)])

    def dome(self, cx, cy, r, light, dark):
        if not self.t.shaded:
            return light
        return radial(cx - r * 0.25, cy - r * 0.3, r * 1.25, [(0.0, light), (1.0, dark)])

    def hull_shape(self, x0, x1, hb, bow, stern_round=0.55):
        cy = self.cy

        def shape(d):
            xs, xb, h = x0 + d, x1 - d * 1.8, hb - d
            rc = h * stern_round
            top = [(xs, cy)]
            top += bezier((xs, cy - h + rc), (xs, cy - h + rc * 0.3), (xs + rc * 0.3, cy - h), (xs + rc, cy - h), 10)
            top += bezier((xb - bow, cy - h), (xb - bow * 0.45, cy - h), (xb - bow * 0.08, cy - h * 0.42), (xb, cy), 24)
            bottom = [(x, 2 * cy - y) for x, y in reversed(top[1:-1])]
            return [solid(top + bottom)]
        return shape

    def seams(self, clip, x0, x1, hb, step=9):
        y = self.cy - hb + step
        while y < self.cy + hb:
            self.canvas.fill(rect(x0, y, x1 - x0, 1.0), self.t.seam, clip=clip)
            y += step

    def turret(self, cx, r, barrels, barrel_len, facing=1, cy=None, barrel_width=None):
        cy = self.cy if cy is None else cy
        bw = barrel_width or max(3.0, r * 0.28)
        spacing = bw * 1.55
        for k in range(barrels):
            oy = (k - (barrels - 1) / 2) * spacing
            xa = cx
            xb = cx + facing * (r * 0.8 + barrel_len)
            lo, hi = min(xa, xb), max(xa, xb)
            self.part(lambda d, lo=lo, hi=hi, oy=oy: rect(lo + d, cy + oy - bw / 2 + d, hi - lo - 2 * d, bw - 2 * d),
                      self.t.barrel, outline=self.t.outline_width * 0.7)
            muzzle = xb - 3 if facing > 0 else xb
            self.canvas.fill(rect(muzzle, cy + oy - bw / 2, 3, bw), self.t.outline)

        def body(d):
            back = cx - facing * r * 0.15
            front = cx + facing * r * 0.85
            lo, hi = min(back, front), max(back, front)
            return circle(back, cy, r - d) + rect(lo + d, cy - r * 0.78 + d, hi - lo - 2 * d, r * 1.56 - 2 * d)
        self.part(body, self.dome(cx, cy, r, self.t.metal_light, self.t.metal))
        hatch_x = cx - facing * r * 0.35
        self.part(lambda d: circle(hatch_x, cy, r * 0.28 - d), self.t.metal_dark, outline=self.t.outline_width * 0.6)

    def block(self, x, y, w, h, r, light=None, dark=None):
        light = light or self.t.metal_light
        dark = dark or self.t.metal
        paint = self.dome(x + w / 2, y + h / 2, max(w, h) / 2, light, dark) if self.t.shaded else light
        self.part(lambda d: rounded_rect(x + d, y + d, w - 2 * d, h - 2 * d, max(0.0, r - d)), paint)

    def windows(self, x, y0, y1, size=3.2, gap=3.0):
        n = int((y1 - y0 + gap) / (size + gap))
        start = (y0 + y1) / 2 - (n * (size + gap) - gap) / 2
        for k in range(n):
            self.canvas.fill(rect(x, start + k * (size + gap), size * 0.9, size), self.t.window)

    def funnel(self, cx, rx, ry, band=False, cy=None):
        cy = self.cy if cy is None else cy
        self.part(lambda d: ellipse(cx, cy, rx - d, ry - d), self.dome(cx, cy, rx, self.t.metal_light, self.t.metal))
        if band:
            self.canvas.fill(ellipse(cx, cy, rx * 0.78, ry * 0.78), self.t.band)
        soot = self.t.soot
        inner = radial(cx, cy, rx * 0.62, [(0.0, soot), (1.0, mix(soot, self.t.metal_dark, 0.4))]) if self.t.shaded else soot
        self.canvas.fill(ellipse(cx, cy, rx * 0.6, ry * 0.58), inner)

    def mast(self, cx, span, cy=None):
        cy = self.cy if cy is None else cy
        w = 2.6 if self.t.shaded else 2.4
        self.canvas.fill(segment(cx, cy - span, cx, cy + span, w + 1.6), self.t.outline)
        self.canvas.fill(segment(cx, cy - span, cx, cy + span, w), self.t.metal_light)
        self.part(lambda d: circle(cx, cy, 5 - d), self.t.metal_light)
        self.part(lambda d: ellipse(cx - 9, cy, 3.2 - d * 0.5, 9 - d), self.t.metal_dark, outline=self.t.outline_width * 0.6)

    def boats(self, x0, x1, hb_inner):
        for side in (-1, 1):
            y = self.cy + side * hb_inner
            self.part(lambda d, y=y: rounded_rect(x0 + d, y - 3.5 + d, x1 - x0 - 2 * d, 7 - 2 * d, 3.5 - d), self.t.boat,
                      outline=self.t.outline_width * 0.6)

    def breakwater(self, x_apex, hb_inner):
        cy = self.cy
        pts = [(x_apex - hb_inner * 0.9, cy - hb_inner), (x_apex, cy), (x_apex - hb_inner * 0.9, cy + hb_inner)]
        self.canvas.fill(polyline(pts, 3.0), self.t.outline)
        self.canvas.fill(polyline(pts, 1.4), self.t.metal_light)

    def anchors(self, x, hb_inner):
        cy = self.cy
        for side in (-1, 1):
            y = cy + side * hb_inner * 0.45
            self.canvas.fill(circle(x, y, 3.0), self.t.outline)
            self.canvas.fill(segment(x, y, x - 20, cy + side * 2.5, 1.6), with_alpha(self.t.outline, 0.7))

    # -------------------------------------------------------- hulls

    def warship_hull(self, hb, bow):
        x0, x1 = 9.0, self.length - 7.0
        shape = self.hull_shape(x0, x1, hb, bow)
        cy = self.cy
        self.part(shape, self.shade(cy - hb, cy + hb, self.t.hull_edge, self.t.hull_mid))
        deck = lambda d: shape(d + 4.0)
        self.canvas.fill(deck(0.0), self.t.rim)
        self.canvas.fill(deck(1.3), self.shade(cy - hb, cy + hb, self.t.deck_edge, self.t.deck_mid))
        clip = self.canvas.mask(deck(0.0))
        self.seams(clip, x0, x1, hb)
        return x0, x1

    # -------------------------------------------------------- ships

    def draw(self):
        {5: self.carrier, 4: self.battleship, 3: self.cruiser, 2: self.destroyer}[self.size]()
        return self.canvas

    def carrier(self):
        L, cy = self.length, self.cy
        x0, x1 = 8.0, L - 6.0

        def deck(d):
            top = [(x0 + 4, cy - 32), (x0 + 0.22 * L, cy - 38), (x0 + 0.34 * L, cy - 50), (x0 + 0.56 * L, cy - 50),
                   (x0 + 0.66 * L, cy - 40), (x1 - 0.17 * L, cy - 37), (x1 - 0.05 * L, cy - 27), (x1, cy - 14)]
            bottom = [(x1, cy + 12), (x1 - 0.07 * L, cy + 28), (x1 - 0.2 * L, cy + 38), (x0 + 0.18 * L, cy + 40),
                      (x0 + 2, cy + 31)]
            pts = top + bottom
            if d <= 0:
                return [solid(pts)]
            # Shrink towards the deck's middle line: enough for an even outline on this long, flat shape.
            return [solid([(x + (d * 1.6 if x < x0 + 10 else -d * 1.6 if x > x1 - 10 else 0),
                            y + (d if y < cy else -d)) for x, y in pts])]
        self.part(deck, self.shade(cy - 50, cy + 40, self.t.flight_deck_edge, self.t.flight_deck_mid))
        clip = self.canvas.mask(deck(self.t.outline_width))

        # Angled landing strip: edge lines and a dashed centre line.
        ax0, ay0, ax1, ay1 = x0 + 0.04 * L, cy + 6, x0 + 0.6 * L, cy - 30
        for off in (-15, 15):
            self.canvas.fill(segment(ax0, ay0 + off, ax1, ay1 + off, 1.6), self.t.marking, clip=clip)
        steps = 16
        for k in range(steps):
            if k % 2 == 0:
                t0, t1 = k / steps, (k + 0.7) / steps
                self.canvas.fill(segment(ax0 + (ax1 - ax0) * t0, ay0 + (ay1 - ay0) * t0,
                                         ax0 + (ax1 - ax0) * t1, ay0 + (ay1 - ay0) * t1, 2.4, False),
                                 self.t.marking, clip=clip)
        # Arrester wires across the strip near the stern.
        for k in range(4):
            t = 0.18 + 0.06 * k
            px, py = ax0 + (ax1 - ax0) * t, ay0 + (ay1 - ay0) * t
            self.canvas.fill(segment(px - 6, py - 13, px + 6, py + 13, 1.3, False), self.t.marking_warm, clip=clip)
        # Bow catapults.
        for oy in (-12, 10):
            self.canvas.fill(segment(x1 - 0.32 * L, cy + oy, x1 - 0.06 * L, cy + oy * 0.6, 1.6), self.t.marking, clip=clip)
        # Deck-edge safety line.
        self.canvas.fill(segment(x0 + 0.1 * L, cy + 35, x1 - 0.22 * L, cy + 33, 1.5), self.t.marking_warm, clip=clip)
        # Lifts.
        for lx, ly in ((x0 + 0.43 * L, cy + 22), (x0 + 0.74 * L, cy + 22)):
            self.canvas.fill(rect(lx - 14, ly - 10, 28, 20), with_alpha(self.t.outline, 0.35), clip=clip)
            self.canvas.fill(rect(lx - 12, ly - 8, 24, 16), with_alpha(self.t.flight_deck_mid, 0.9), clip=clip)

        # Parked aircraft near the bow and the stern.
        for ax, ay, rot in ((x1 - 0.27 * L, cy - 24, 0.5), (x1 - 0.36 * L, cy - 27, 0.5), (x1 - 0.18 * L, cy - 18, 0.5),
                            (x0 + 0.78 * L, cy + 4, 0.0), (x0 + 0.16 * L, cy + 26, -0.3)):
            self.aircraft(ax, ay, rot)

        # Island on the starboard edge.
        ix, iw = x0 + 0.54 * L, 0.15 * L
        self.block(ix, cy + 22, iw, 28, 7)
        self.block(ix + iw * 0.45, cy + 27, iw * 0.42, 18, 4, self.t.metal, self.t.metal_dark)
        self.windows(ix + iw - 6, cy + 27, cy + 45, 2.6, 2.2)
        self.funnel(ix + iw * 0.25, 7, 6, cy=cy + 36)
        self.mast(ix + iw * 0.66, 9, cy=cy + 36)

    def aircraft(self, x, y, rot, scale=1.0):
        c, s = math.cos(rot), math.sin(rot)

        def place(pts):
            return [(x + (px * c - py * s) * scale, y + (px * s + py * c) * scale) for px, py in pts]
        wing = [(3, 0), (-3, -11), (-7, -11), (-4, 0), (-7, 11), (-3, 11)]
        tail = [(-10, 0), (-13, -5), (-15, -5), (-13, 0), (-15, 5), (-13, 5)]
        body = [(9, 0), (6, -2), (-14, -1.6), (-14, 1.6), (6, 2)]
        ink = self.t.outline
        for shape in (wing, tail, body):
            self.canvas.fill(polygon(place(shape)), ink)
        shrink = 0.8
        for shape in (wing, tail, body):
            cx = sum(p[0] for p in shape) / len(shape)
            cy = sum(p[1] for p in shape) / len(shape)
            inner = [(cx + (px - cx) * shrink, cy + (py - cy) * shrink) for px, py in shape]
            self.canvas.fill(polygon(place(inner)), self.t.aircraft)

    def battleship(self):
        L, cy = self.length, self.cy
        hb = 38.0
        x0, x1 = self.warship_hull(hb, 0.3 * L)
        self.breakwater(x1 - 0.14 * L, hb - 19)
        self.anchors(x1 - 0.07 * L, hb - 14)
        self.turret(x1 - 0.28 * L, 17, 3, 20, 1)
        self.turret(x1 - 0.39 * L, 18.5, 3, 17, 1)
        # Superstructure: deckhouse, funnel, tower bridge.
        self.block(x0 + 0.28 * L, cy - 22, 0.24 * L, 44, 8, self.t.metal, self.t.metal_dark)
        self.boats(x0 + 0.29 * L, x0 + 0.38 * L, 27)
        self.block(x0 + 0.41 * L, cy - 16, 0.11 * L, 32, 8)
        self.windows(x0 + 0.52 * L - 7, cy - 12, cy + 12)
        self.funnel(x0 + 0.35 * L, 14, 11, band=True)
        self.mast(x0 + 0.46 * L, 13)
        # Secondary guns along the sides.
        for gx in (x0 + 0.31 * L, x0 + 0.47 * L):
            for side in (-1, 1):
                self.turret(gx, 6.5, 2, 8, 1, cy=cy + side * 28, barrel_width=2.2)
        self.turret(x0 + 0.16 * L, 18.5, 3, 20, -1)

    def cruiser(self):
        L, cy = self.length, self.cy
        hb = 33.0
        x0, x1 = self.warship_hull(hb, 0.32 * L)
        self.breakwater(x1 - 0.17 * L, hb - 16)
        self.anchors(x1 - 0.08 * L, hb - 13)
        self.turret(x1 - 0.33 * L, 15, 2, 18, 1)
        self.block(x0 + 0.28 * L, cy - 19, 0.28 * L, 38, 8, self.t.metal, self.t.metal_dark)
        self.boats(x0 + 0.3 * L, x0 + 0.41 * L, 23)
        self.block(x0 + 0.45 * L, cy - 14, 0.11 * L, 28, 7)
        self.windows(x0 + 0.56 * L - 7, cy - 10, cy + 10)
        self.funnel(x0 + 0.37 * L, 11.5, 9, band=True)
        self.mast(x0 + 0.5 * L, 11)
        self.turret(x0 + 0.17 * L, 15, 2, 20, -1)
        # Helicopter spot on the quarterdeck.
        self.canvas.fill(circle(x0 + 0.06 * L + 8, cy, 10), with_alpha(self.t.marking, 0.5))
        self.canvas.fill(circle(x0 + 0.06 * L + 8, cy, 7.5), self.t.deck_mid)

    def destroyer(self):
        L, cy = self.length, self.cy
        hb = 27.0
        x0, x1 = self.warship_hull(hb, 0.36 * L)
        self.anchors(x1 - 0.1 * L, hb - 10)
        self.turret(x1 - 0.32 * L, 12, 1, 18, 1, barrel_width=4.2)
        self.block(x0 + 0.3 * L, cy - 15, 0.26 * L, 30, 7, self.t.metal, self.t.metal_dark)
        self.block(x0 + 0.45 * L, cy - 11, 0.11 * L, 22, 6)
        self.windows(x0 + 0.56 * L - 6, cy - 8, cy + 8, 2.8, 2.4)
        self.funnel(x0 + 0.37 * L, 9, 7.5, band=True)
        self.mast(x0 + 0.5 * L, 9)
        # Torpedo tubes and depth-charge rails aft.
        tx = x0 + 0.2 * L
        self.part(lambda d: rounded_rect(tx - 15 + d, cy - 4 + d, 30 - 2 * d, 8 - 2 * d, 4 - d), self.t.metal,
                  outline=self.t.outline_width * 0.8)
        self.part(lambda d: circle(tx, cy, 6 - d), self.t.metal_light, outline=self.t.outline_width * 0.8)
        for side in (-1, 1):
            self.canvas.fill(rect(x0 + 6, cy + side * 10 - 2, 0.12 * L, 4), with_alpha(self.t.outline, 0.6))


def render_ship(theme, size, vertical):
    body = ShipPainter(theme, size).draw()
    if vertical:
        body = body.rotated_ccw()
    out = Canvas(body.width, body.height)
    shadow = blur(body.alpha_mask(), body.width, body.height, theme.shadow_blur)
    out.shade_mask(shadow, theme.shadow, dx=3, dy=4)
    out.draw(body)
    return out

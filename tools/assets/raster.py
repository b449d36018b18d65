"""A small vector rasteriser: filled paths with anti-aliased edges, paints, blur and PNG output.

Pixel (i, j) covers the square [i, i+1) x [j, j+1); y grows downwards. Edges are anti-aliased exactly
along x and by SUB sub-scanlines along y. Colours are 0..1 floats; the canvas keeps them premultiplied.
"""

import math
import struct
import zlib

SUB = 8  # sub-scanlines per pixel row


# ---------------------------------------------------------------- paths

def signed_area(contour):
    a = 0.0
    n = len(contour)
    for i in range(n):
        x0, y0 = contour[i]
        x1, y1 = contour[(i + 1) % n]
        a += x0 * y1 - x1 * y0
    return a / 2.0


def solid(contour):
    """The contour wound positively, so that solids unite under the non-zero rule."""
    return contour if signed_area(contour) >= 0 else contour[::-1]


def hole(contour):
    """The contour wound negatively: it cuts a hole out of the solids it lies in."""
    return contour if signed_area(contour) < 0 else contour[::-1]


def _segments_for(r, sweep=2 * math.pi):
    return max(8, int(abs(sweep) * max(r, 1.0) / 1.5) + 1)


def ellipse(cx, cy, rx, ry, rot=0.0):
    n = _segments_for(max(rx, ry))
    c, s = math.cos(rot), math.sin(rot)
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * c - y * s, cy + x * s + y * c))
    return [solid(pts)]


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def ring(cx, cy, r_out, r_in):
    return circle(cx, cy, r_out) + [hole(circle(cx, cy, r_in)[0])]


def rect(x, y, w, h):
    return [solid([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])]


def rounded_rect(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    if r <= 0:
        return rect(x, y, w, h)
    pts = []
    corners = [(x + w - r, y + r, -math.pi / 2), (x + w - r, y + h - r, 0.0),
               (x + r, y + h - r, math.pi / 2), (x + r, y + r, math.pi)]
    n = _segments_for(r, math.pi / 2)
    for cx, cy, a0 in corners:
        for i in range(n + 1):
            a = a0 + (math.pi / 2) * i / n
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [solid(pts)]


def rounded_frame(x, y, w, h, r, width):
    """A rounded rectangle's outline of the given width, drawn inside the rectangle."""
    return rounded_rect(x, y, w, h, r) + [hole(rounded_rect(
        x + width, y + width, w - 2 * width, h - 2 * width, max(0.0, r - width))[0])]


def polygon(points):
    return [solid(list(points))]


def segment(x0, y0, x1, y1, width, round_caps=True):
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy) or 1e-9
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    quad = [solid([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])]
    if round_caps:
        quad += circle(x0, y0, width / 2) + circle(x1, y1, width / 2)
    return quad


def polyline(points, width, round_caps=True):
    path = []
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        path += segment(x0, y0, x1, y1, width, round_caps)
    return path


def arc_band(cx, cy, r, width, a0, a1, round_caps=False):
    """A band of the given width along a circular arc from angle a0 to a1 (radians, y down)."""
    n = _segments_for(r + width, a1 - a0)
    outer = [(cx + (r + width / 2) * math.cos(a0 + (a1 - a0) * i / n),
              cy + (r + width / 2) * math.sin(a0 + (a1 - a0) * i / n)) for i in range(n + 1)]
    inner = [(cx + (r - width / 2) * math.cos(a1 - (a1 - a0) * i / n),
              cy + (r - width / 2) * math.sin(a1 - (a1 - a0) * i / n)) for i in range(n + 1)]
    path = [solid(outer + inner)]
    if round_caps:
        path += circle(cx + r * math.cos(a0), cy + r * math.sin(a0), width / 2)
        path += circle(cx + r * math.cos(a1), cy + r * math.sin(a1), width / 2)
    return path


def star(cx, cy, r_out, r_in, points, rot=-math.pi / 2):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + math.pi * i / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [solid(pts)]


def transform(path, dx=0.0, dy=0.0, rot=0.0, scale=1.0, ox=0.0, oy=0.0):
    """Rotates and scales the path about (ox, oy), then moves it by (dx, dy)."""
    c, s = math.cos(rot) * scale, math.sin(rot) * scale
    return [[(ox + (x - ox) * c - (y - oy) * s + dx, oy + (x - ox) * s + (y - oy) * c + dy)
             for x, y in contour] for contour in path]


def bezier(p0, p1, p2, p3, n=24):
    pts = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        pts.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                    u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
    return pts


# ---------------------------------------------------------------- paints

def hex_colour(text, alpha=1.0):
    text = text.lstrip('#')
    return (int(text[0:2], 16) / 255, int(text[2:4], 16) / 255, int(text[4:6], 16) / 255, alpha)


def with_alpha(colour, alpha):
    return (colour[0], colour[1], colour[2], alpha)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def _stop_colour(stops, t):
    if t <= stops[0][0]:
        return stops[0][1]
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0) if t1 > t0 else 1.0)
    return stops[-1][1]


def linear(x0, y0, x1, y1, stops):
    dx, dy = x1 - x0, y1 - y0
    d2 = dx * dx + dy * dy or 1e-9

    def paint(x, y):
        return _stop_colour(stops, ((x - x0) * dx + (y - y0) * dy) / d2)
    return paint


def radial(cx, cy, r, stops, sx=1.0, sy=1.0):
    def paint(x, y):
        return _stop_colour(stops, math.hypot((x - cx) / sx, (y - cy) / sy) / r)
    return paint


# ---------------------------------------------------------------- coverage

def coverage(path, width, height, rule='nonzero'):
    """Returns (x0, y0, w, h, rows): the bounding box of the path on the canvas and its coverage rows."""
    edges = []
    xmin = ymin = float('inf')
    xmax = ymax = float('-inf')
    for contour in path:
        n = len(contour)
        for i in range(n):
            ax, ay = contour[i]
            bx, by = contour[(i + 1) % n]
            xmin, xmax = min(xmin, ax), max(xmax, ax)
            ymin, ymax = min(ymin, ay), max(ymax, ay)
            if ay != by:
                edges.append((ax, ay, bx, by))
    if not edges:
        return 0, 0, 0, 0, []
    bx0 = max(0, int(math.floor(xmin)))
    bx1 = min(width, int(math.ceil(xmax)) + 1)
    by0 = max(0, int(math.floor(ymin)))
    by1 = min(height, int(math.ceil(ymax)) + 1)
    if bx1 <= bx0 or by1 <= by0:
        return 0, 0, 0, 0, []
    bw = bx1 - bx0
    buckets = [[] for _ in range(by1 - by0)]
    for e in edges:
        lo = max(by0, int(math.floor(min(e[1], e[3]))))
        hi = min(by1 - 1, int(math.floor(max(e[1], e[3]))))
        for j in range(lo, hi + 1):
            buckets[j - by0].append(e)
    weight = 1.0 / SUB
    rows = []
    for j in range(by0, by1):
        acc = [0.0] * (bw + 1)
        row_edges = buckets[j - by0]
        for s in range(SUB):
            y = j + (s + 0.5) / SUB
            crossings = []
            for ax, ay, ex, ey in row_edges:
                if (ay <= y < ey) or (ey <= y < ay):
                    crossings.append((ax + (y - ay) * (ex - ax) / (ey - ay), 1 if ey > ay else -1))
            if not crossings:
                continue
            crossings.sort()
            wind = 0
            for k in range(len(crossings) - 1):
                wind += crossings[k][1]
                inside = (wind != 0) if rule == 'nonzero' else (wind % 2 != 0)
                if not inside:
                    continue
                xa = min(max(crossings[k][0] - bx0, 0.0), bw)
                xb = min(max(crossings[k + 1][0] - bx0, 0.0), bw)
                if xb <= xa:
                    continue
                ia, ib = int(xa), int(xb)
                if ia == ib:
                    acc[ia] += (xb - xa) * weight
                else:
                    acc[ia] += (ia + 1 - xa) * weight
                    for i in range(ia + 1, ib):
                        acc[i] += weight
                    acc[ib] += (xb - ib) * weight
        rows.append(acc)
    return bx0, by0, bw, by1 - by0, rows


# ---------------------------------------------------------------- canvas

class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        n = width * height
        self.r = [0.0] * n
        self.g = [0.0] * n
        self.b = [0.0] * n
        self.a = [0.0] * n

    def _blend(self, idx, cov, colour):
        sa = colour[3] * cov
        if sa <= 0.0:
            return
        keep = 1.0 - sa
        self.r[idx] = colour[0] * sa + self.r[idx] * keep
        self.g[idx] = colour[1] * sa + self.g[idx] * keep
        self.b[idx] = colour[2] * sa + self.b[idx] * keep
        self.a[idx] = sa + self.a[idx] * keep

    def fill(self, path, paint, opacity=1.0, clip=None, rule='nonzero'):
        """Paints the path with a colour tuple or a paint function (x, y) -> colour, source over."""
        x0, y0, w, h, rows = coverage(path, self.width, self.height, rule)
        constant = not callable(paint)
        for jj in range(h):
            acc = rows[jj]
            j = y0 + jj
            base = j * self.width
            for ii in range(w):
                cov = acc[ii]
                if cov <= 1e-4:
                    continue
                if cov > 1.0:
                    cov = 1.0
                idx = base + x0 + ii
                if clip is not None:
                    cov *= clip[idx]
                    if cov <= 0.0:
                        continue
                colour = paint if constant else paint(x0 + ii + 0.5, j + 0.5)
                self._blend(idx, cov * opacity, colour)

    def erase(self, path):
        """Cuts the path out of what is already drawn (destination-out)."""
        x0, y0, w, h, rows = coverage(path, self.width, self.height)
        for jj in range(h):
            base = (y0 + jj) * self.width + x0
            acc = rows[jj]
            for ii in range(w):
                keep = 1.0 - min(1.0, acc[ii])
                if keep < 1.0:
                    k = base + ii
                    self.r[k] *= keep
                    self.g[k] *= keep
                    self.b[k] *= keep
                    self.a[k] *= keep

    def draw_transformed(self, other, cx, cy, scale, rot, opacity=1.0, samples=3):
        """Composites another canvas scaled by `scale`, turned by `rot` and centred on (cx, cy)."""
        c, s = math.cos(rot), math.sin(rot)
        hw, hh = other.width * scale / 2, other.height * scale / 2
        reach = math.hypot(hw, hh)
        x0, x1 = max(0, int(cx - reach)), min(self.width, int(cx + reach) + 1)
        y0, y1 = max(0, int(cy - reach)), min(self.height, int(cy + reach) + 1)
        n = samples * samples
        for j in range(y0, y1):
            for i in range(x0, x1):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sj in range(samples):
                    for si in range(samples):
                        px = i + (si + 0.5) / samples - cx
                        py = j + (sj + 0.5) / samples - cy
                        # Back into the other canvas: turn by -rot, unscale.
                        u = (px * c + py * s) / scale + other.width / 2 - 0.5
                        v = (-px * s + py * c) / scale + other.height / 2 - 0.5
                        iu, iv = int(math.floor(u)), int(math.floor(v))
                        fu, fv = u - iu, v - iv
                        for du, dv, wgt in ((0, 0, (1 - fu) * (1 - fv)), (1, 0, fu * (1 - fv)),
                                            (0, 1, (1 - fu) * fv), (1, 1, fu * fv)):
                            x, y = iu + du, iv + dv
                            if wgt > 0 and 0 <= x < other.width and 0 <= y < other.height:
                                k = y * other.width + x
                                acc[0] += other.r[k] * wgt
                                acc[1] += other.g[k] * wgt
                                acc[2] += other.b[k] * wgt
                                acc[3] += other.a[k] * wgt
                sa = acc[3] / n * opacity
                if sa <= 1e-4:
                    continue
                t = j * self.width + i
                keep = 1.0 - sa
                self.r[t] = acc[0] / n * opacity + self.r[t] * keep
                self.g[t] = acc[1] / n * opacity + self.g[t] * keep
                self.b[t] = acc[2] / n * opacity + self.b[t] * keep
                self.a[t] = sa + self.a[t] * keep

    def fill_all(self, paint, opacity=1.0, clip=None):
        self.fill(rect(0, 0, self.width, self.height), paint, opacity, clip)

    def mask(self, path, rule='nonzero'):
        """The coverage of the path as a full-canvas list, for clipping later fills."""
        out = [0.0] * (self.width * self.height)
        x0, y0, w, h, rows = coverage(path, self.width, self.height, rule)
        for jj in range(h):
            base = (y0 + jj) * self.width + x0
            acc = rows[jj]
            for ii in range(w):
                out[base + ii] = min(1.0, acc[ii])
        return out

    def alpha_mask(self):
        return list(self.a)

    def draw(self, other, dx=0, dy=0, opacity=1.0):
        """Composites another canvas (premultiplied) over this one at an integer offset."""
        for j in range(other.height):
            tj = j + dy
            if tj < 0 or tj >= self.height:
                continue
            for i in range(other.width):
                ti = i + dx
                if ti < 0 or ti >= self.width:
                    continue
                s = j * other.width + i
                sa = other.a[s] * opacity
                if sa <= 0.0:
                    continue
                t = tj * self.width + ti
                keep = 1.0 - sa
                self.r[t] = other.r[s] * opacity + self.r[t] * keep
                self.g[t] = other.g[s] * opacity + self.g[t] * keep
                self.b[t] = other.b[s] * opacity + self.b[t] * keep
                self.a[t] = sa + self.a[t] * keep

    def shade_mask(self, mask, colour, dx=0, dy=0):
        """Paints a colour through a coverage mask shifted by (dx, dy) pixels (shadows, glows)."""
        w, h = self.width, self.height
        for j in range(h):
            sj = j - dy
            if sj < 0 or sj >= h:
                continue
            for i in range(w):
                si = i - dx
                if si < 0 or si >= w:
                    continue
                cov = mask[sj * w + si]
                if cov > 1e-4:
                    self._blend(j * w + i, cov, colour)

    def rotated_ccw(self):
        """The canvas turned a quarter counter-clockwise (a bow pointing right then points up)."""
        out = Canvas(self.height, self.width)
        w, h = self.width, self.height
        for j in range(h):
            for i in range(w):
                s = j * w + i
                t = (w - 1 - i) * h + j
                out.r[t], out.g[t], out.b[t], out.a[t] = self.r[s], self.g[s], self.b[s], self.a[s]
        return out

    def downscaled(self, width, height):
        """The canvas shrunk to width x height, each new pixel the area-weighted mean of those it covers."""
        rows = [_shrink_line(channel, self.width, self.height, width) for channel in (self.r, self.g, self.b, self.a)]
        out = Canvas(width, height)
        for name, row_major in zip('rgba', rows):
            columns = _shrink_line(_transposed(row_major, width, self.height), self.height, width, height)
            setattr(out, name, _transposed(columns, height, width))
        return out

    def png_bytes(self):
        raw = bytearray()
        w = self.width
        for j in range(self.height):
            row = bytearray(w * 4)
            base = j * w
            for i in range(w):
                k = base + i
                a = self.a[k]
                if a <= 0.0:
                    continue
                inv = 1.0 / a
                row[i * 4] = _byte(self.r[k] * inv)
                row[i * 4 + 1] = _byte(self.g[k] * inv)
                row[i * 4 + 2] = _byte(self.b[k] * inv)
                row[i * 4 + 3] = _byte(a)
            raw += row
        return encode_png(w, self.height, bytes(raw))

    def save(self, path):
        with open(path, 'wb') as f:
            f.write(self.png_bytes())


def _shrink_line(values, n, lines, m):
    """Each of `lines` rows of n values averaged down to m values by exact overlap."""
    step = n / m
    weights = []
    for k in range(m):
        lo, hi = k * step, (k + 1) * step
        weights.append([(i, (min(hi, i + 1) - max(lo, i)) / step) for i in range(int(lo), min(n, math.ceil(hi)))])
    out = []
    for line in range(lines):
        base = line * n
        out.extend(sum(values[base + i] * w for i, w in taps) for taps in weights)
    return out


def _transposed(values, width, height):
    return [values[j * width + i] for i in range(width) for j in range(height)]


def _byte(v):
    if v <= 0.0:
        return 0
    if v >= 1.0:
        return 255
    return int(v * 255 + 0.5)


def blur(mask, width, height, radius, passes=3):
    """A box blur repeated (close to a Gaussian) over a full-canvas coverage list."""
    if radius < 1:
        return list(mask)
    cur = list(mask)
    span = 2 * radius + 1
    for _ in range(passes):
        tmp = [0.0] * (width * height)
        for j in range(height):
            base = j * width
            s = 0.0
            for i in range(-radius, radius + 1):
                if 0 <= i < width:
                    s += cur[base + i]
            for i in range(width):
                tmp[base + i] = s / span
                out_i, in_i = i - radius, i + radius + 1
                if 0 <= out_i < width:
                    s -= cur[base + out_i]
                if in_i < width:
                    s += cur[base + in_i]
        cur = [0.0] * (width * height)
        for i in range(width):
            s = 0.0
            for j in range(-radius, radius + 1):
                if 0 <= j < height:
                    s += tmp[j * width + i]
            for j in range(height):
                cur[j * width + i] = s / span
                out_j, in_j = j - radius, j + radius + 1
                if 0 <= out_j < height:
                    s -= tmp[out_j * width + i]
                if in_j < height:
                    s += tmp[in_j * width + i]
    return cur


# ---------------------------------------------------------------- PNG

def _chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_row(row, prev, bpp):
    """Picks the PNG row filter with the smallest sum of absolute residuals (the usual heuristic)."""
    n = len(row)
    left = bytes(bpp) + row[:n - bpp]
    up_left = bytes(bpp) + prev[:n - bpp]
    candidates = [
        (0, row),
        (1, bytes((x - l) & 255 for x, l in zip(row, left))),
        (2, bytes((x - u) & 255 for x, u in zip(row, prev))),
        (3, bytes((x - ((l + u) >> 1)) & 255 for x, l, u in zip(row, left, prev))),
        (4, bytes((x - _paeth(l, u, c)) & 255 for x, l, u, c in zip(row, left, prev, up_left))),
    ]

    def cost(data):
        return sum(v if v < 128 else 256 - v for v in data)
    kind, data = min(candidates, key=lambda c: cost(c[1]))
    return bytes((kind,)) + data


def _filtered(width, height, rgba, choose):
    stride = width * 4
    prev = bytes(stride)
    out = bytearray()
    for j in range(height):
        row = rgba[j * stride:(j + 1) * stride]
        out += choose(row, prev)
        prev = row
    return zlib.compress(bytes(out), 9)


def _sub_row(row, prev):
    return b'\x01' + bytes((x - l) & 255 for x, l in zip(row, bytes(4) + row[:-4]))


def encode_png(width, height, rgba):
    """RGBA, 8 bits per channel. Of two filterings (per-row heuristic, Sub throughout) the smaller wins."""
    idat = min((_filtered(width, height, rgba, lambda row, prev: _filter_row(row, prev, 4)),
                _filtered(width, height, rgba, _sub_row)), key=len)
    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + _chunk(b'IHDR', header)
            + _chunk(b'IDAT', idat) + _chunk(b'IEND', b''))

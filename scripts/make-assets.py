#!/usr/bin/env python3
"""Makes the pictures and the demo data of もぐら手帖 under assets/.

    scripts/make-assets.py            write everything and check it
    scripts/make-assets.py --check    only check what is there

Pictures are drawn here with a small antialiased rasterizer (standard library only):
the eight status pictures BM1.BMP .. BM8.BMP (24-bit BMP, 48 x 48, white background),
the speed-button glyphs, the icon (41 x 41, and in the icon theme's sizes under
assets/icons/), the version picture and the splash picture (PNG). These are the only
drawings of the pictures: the program builds these files into itself.
The demo folder gets a class list, field labels, titles, attribute names, a few presets
and sample.csv in the export layout, all Shift-JIS (CP932) with CR LF line ends.
The help file assets/fa7.HLP is written by hand; it is only checked here.
"""

import argparse
import html.parser
import math
import os
import re
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ASSETS = os.path.join(ROOT, "assets")
DEMO = os.path.join(ASSETS, "demo")
BUTTONS = os.path.join(ASSETS, "buttons")

# ---------------------------------------------------------------------------------------
# Rasterizer: shapes in local coordinates, an affine transform to the canvas, and
# coverage counted on an SS x SS grid of samples per pixel.
# ---------------------------------------------------------------------------------------

SS = 4  # samples per pixel and axis


class Affine:
    """x' = a x + c y + e,  y' = b x + d y + f."""

    def __init__(self, a=1.0, b=0.0, c=0.0, d=1.0, e=0.0, f=0.0):
        self.m = (a, b, c, d, e, f)

    def __mul__(self, other):  # self after other
        a1, b1, c1, d1, e1, f1 = self.m
        a2, b2, c2, d2, e2, f2 = other.m
        return Affine(a1 * a2 + c1 * b2, b1 * a2 + d1 * b2,
                      a1 * c2 + c1 * d2, b1 * c2 + d1 * d2,
                      a1 * e2 + c1 * f2 + e1, b1 * e2 + d1 * f2 + f1)

    def apply(self, x, y):
        a, b, c, d, e, f = self.m
        return a * x + c * y + e, b * x + d * y + f

    def inverse(self):
        a, b, c, d, e, f = self.m
        det = a * d - b * c
        ia, ib, ic, id_ = d / det, -b / det, -c / det, a / det
        return Affine(ia, ib, ic, id_, -(ia * e + ic * f), -(ib * e + id_ * f))


def translate(x, y):
    return Affine(e=x, f=y)


def scale(s, sy=None):
    return Affine(a=s, d=s if sy is None else sy)


def rotate(deg, cx=0.0, cy=0.0):
    r = math.radians(deg)
    co, si = math.cos(r), math.sin(r)
    return translate(cx, cy) * Affine(co, si, -si, co) * translate(-cx, -cy)


IDENTITY = Affine()


class Shape:
    def bbox(self):  # local x0, y0, x1, y1
        raise NotImplementedError

    def inside(self, x, y):
        raise NotImplementedError


class Ellipse(Shape):
    def __init__(self, cx, cy, rx, ry=None):
        self.cx, self.cy, self.rx, self.ry = cx, cy, rx, rx if ry is None else ry

    def bbox(self):
        return self.cx - self.rx, self.cy - self.ry, self.cx + self.rx, self.cy + self.ry

    def inside(self, x, y):
        dx, dy = (x - self.cx) / self.rx, (y - self.cy) / self.ry
        return dx * dx + dy * dy <= 1.0


class Rect(Shape):
    def __init__(self, x0, y0, x1, y1, radius=0.0):
        self.x0, self.y0, self.x1, self.y1, self.r = x0, y0, x1, y1, radius

    def bbox(self):
        return self.x0, self.y0, self.x1, self.y1

    def inside(self, x, y):
        if not (self.x0 <= x <= self.x1 and self.y0 <= y <= self.y1):
            return False
        r = self.r
        if r <= 0:
            return True
        qx = min(max(x, self.x0 + r), self.x1 - r)
        qy = min(max(y, self.y0 + r), self.y1 - r)
        return (x - qx) ** 2 + (y - qy) ** 2 <= r * r


class Polygon(Shape):
    def __init__(self, points):
        self.p = list(points)

    def bbox(self):
        xs = [p[0] for p in self.p]
        ys = [p[1] for p in self.p]
        return min(xs), min(ys), max(xs), max(ys)

    def inside(self, x, y):
        hit = False
        p = self.p
        j = len(p) - 1
        for i in range(len(p)):
            xi, yi = p[i]
            xj, yj = p[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit


class Stroke(Shape):
    """A polyline of the given width with round ends and joints."""

    def __init__(self, points, width, closed=False):
        self.p = list(points)
        if closed:
            self.p.append(self.p[0])
        self.h2 = (width / 2.0) ** 2
        self.hw = width / 2.0
        self.segs = []
        for (x0, y0), (x1, y1) in zip(self.p, self.p[1:]):
            dx, dy = x1 - x0, y1 - y0
            self.segs.append((x0, y0, dx, dy, dx * dx + dy * dy))
        if not self.segs:
            x0, y0 = self.p[0]
            self.segs.append((x0, y0, 0.0, 0.0, 0.0))

    def bbox(self):
        xs = [p[0] for p in self.p]
        ys = [p[1] for p in self.p]
        return min(xs) - self.hw, min(ys) - self.hw, max(xs) + self.hw, max(ys) + self.hw

    def inside(self, x, y):
        for x0, y0, dx, dy, ll in self.segs:
            t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / ll))
            ex, ey = x - (x0 + t * dx), y - (y0 + t * dy)
            if ex * ex + ey * ey <= self.h2:
                return True
        return False


class Union(Shape):
    def __init__(self, *shapes):
        self.s = shapes

    def bbox(self):
        bs = [s.bbox() for s in self.s]
        return min(b[0] for b in bs), min(b[1] for b in bs), max(b[2] for b in bs), max(b[3] for b in bs)

    def inside(self, x, y):
        return any(s.inside(x, y) for s in self.s)


class Minus(Shape):
    def __init__(self, a, b):
        self.a, self.b = a, b

    def bbox(self):
        return self.a.bbox()

    def inside(self, x, y):
        return self.a.inside(x, y) and not self.b.inside(x, y)


class Clip(Shape):
    def __init__(self, a, b):
        self.a, self.b = a, b

    def bbox(self):
        a, b = self.a.bbox(), self.b.bbox()
        return max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3])

    def inside(self, x, y):
        return self.a.inside(x, y) and self.b.inside(x, y)


def arc_points(cx, cy, rx, ry, deg0, deg1, steps=16):
    """Points on an ellipse from deg0 to deg1; 0 degrees points right, 90 down."""
    out = []
    for i in range(steps + 1):
        t = math.radians(deg0 + (deg1 - deg0) * i / steps)
        out.append((cx + rx * math.cos(t), cy + ry * math.sin(t)))
    return out


def star_points(cx, cy, r_out, r_in, n=4, turn=-90.0):
    out = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        t = math.radians(turn + 180.0 * i / n)
        out.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return out


def rgb(hexstr):
    hexstr = hexstr.lstrip("#")
    return tuple(int(hexstr[i:i + 2], 16) for i in (0, 2, 4))


class Canvas:
    def __init__(self, w, h, bg=None):
        self.w, self.h = w, h
        fill = [255.0, 255.0, 255.0, 0.0] if bg is None else [float(bg[0]), float(bg[1]), float(bg[2]), 255.0]
        self.px = [list(fill) for _ in range(w * h)]
        self.t = IDENTITY

    def blend(self, x, y, color, alpha):
        if alpha <= 0.0:
            return
        p = self.px[y * self.w + x]
        da = p[3] / 255.0
        oa = alpha + da * (1.0 - alpha)
        if oa <= 0.0:
            return
        k = da * (1.0 - alpha)
        for i in range(3):
            p[i] = (color[i] * alpha + p[i] * k) / oa
        p[3] = oa * 255.0

    def fill(self, shape, color, alpha=1.0, t=None):
        """Paint shape (local coordinates under transform t) with a color or a function
        (x, y) -> color of canvas coordinates."""
        t = self.t if t is None else t
        inv = t.inverse()
        x0, y0, x1, y1 = shape.bbox()
        corners = [t.apply(x, y) for x, y in ((x0, y0), (x1, y0), (x0, y1), (x1, y1))]
        px0 = max(0, int(math.floor(min(c[0] for c in corners))))
        py0 = max(0, int(math.floor(min(c[1] for c in corners))))
        px1 = min(self.w - 1, int(math.ceil(max(c[0] for c in corners))))
        py1 = min(self.h - 1, int(math.ceil(max(c[1] for c in corners))))
        ia, ib, ic, id_, ie, if_ = inv.m
        offs = [(i + 0.5) / SS for i in range(SS)]
        n = float(SS * SS)
        for py in range(py0, py1 + 1):
            for px in range(px0, px1 + 1):
                hits = 0
                for oy in offs:
                    sy = py + oy
                    for ox in offs:
                        sx = px + ox
                        if shape.inside(ia * sx + ic * sy + ie, ib * sx + id_ * sy + if_):
                            hits += 1
                if hits:
                    c = color(px + 0.5, py + 0.5) if callable(color) else color
                    self.blend(px, py, c, alpha * hits / n)

    def mask(self, shape):
        """Keeps only what lies inside shape: alpha is multiplied by its coverage."""
        offs = [(i + 0.5) / SS for i in range(SS)]
        for py in range(self.h):
            for px in range(self.w):
                hits = sum(1 for oy in offs for ox in offs if shape.inside(px + ox, py + oy))
                self.px[py * self.w + px][3] *= hits / float(SS * SS)

    def gradient_rows(self, y0, y1, top, bottom):
        """Opaque vertical gradient over whole rows, without coverage sampling."""
        for y in range(max(0, y0), min(self.h, y1)):
            k = (y - y0) / max(1, (y1 - y0 - 1))
            c = [top[i] + (bottom[i] - top[i]) * k for i in range(3)]
            for x in range(self.w):
                self.px[y * self.w + x] = [c[0], c[1], c[2], 255.0]

    def rgba_bytes(self):
        out = bytearray()
        for p in self.px:
            out += bytes(max(0, min(255, int(round(v)))) for v in p)
        return bytes(out)

    def over_white(self):
        """RGB rows composited over white."""
        rows = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                a /= 255.0
                row += bytes(max(0, min(255, int(round(c * a + 255.0 * (1.0 - a))))) for c in (r, g, b))
            rows.append(bytes(row))
        return rows


# ---------------------------------------------------------------------------------------
# Writers
# ---------------------------------------------------------------------------------------

def bmp24_bytes(canvas):
    """Uncompressed 24-bit Windows BMP (BITMAPINFOHEADER), bottom-up, on white."""
    rows = canvas.over_white()
    stride = (canvas.w * 3 + 3) & ~3
    image = bytearray()
    for row in reversed(rows):
        bgr = bytearray()
        for x in range(canvas.w):
            r, g, b = row[3 * x:3 * x + 3]
            bgr += bytes((b, g, r))
        image += bgr + b"\0" * (stride - len(bgr))
    offset = 14 + 40
    head = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    return head + info + bytes(image)


def png_bytes(canvas, opaque=False):
    """PNG, 8-bit RGBA (or RGB for an opaque picture), no interlace."""
    raw = canvas.rgba_bytes()
    channels = 3 if opaque else 4
    lines = bytearray()
    for y in range(canvas.h):
        lines.append(0)
        row = raw[y * canvas.w * 4:(y + 1) * canvas.w * 4]
        if opaque:
            row = bytes(v for i, v in enumerate(row) if i % 4 != 3)
        lines += row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 2 if opaque else 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(lines), 9)) + chunk(b"IEND", b""))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------------------------------
# The mole. Drawn in a 48 x 48 design box; bigger pictures place it with a transform.
# ---------------------------------------------------------------------------------------

FUR = rgb("6b5140")
FUR_DARK = rgb("3e2d24")
FUR_LIGHT = rgb("9c7b63")
MUZZLE = rgb("c7a488")
SNOUT = rgb("f29aa6")
SNOUT_TIP = rgb("d9607a")
PAW = rgb("f5b7b4")
PAW_DARK = rgb("c97f80")
CLAW = rgb("fff3e8")
EYE = rgb("1d1512")
WHITE = (255, 255, 255)
BLUSH = rgb("f07a8c")
SOIL = rgb("b57a48")
SOIL_DARK = rgb("7f5130")
SOIL_LIGHT = rgb("d09a63")
INK = rgb("3b3b48")


def mound(cv, t, width=21.0):
    cv.fill(Ellipse(24, 47.5, width + 1.0, 9.0), SOIL_DARK, t=t)
    cv.fill(Ellipse(24, 47.8, width, 8.0), SOIL, t=t)
    cv.fill(Ellipse(20, 44.5, width * 0.55, 3.2), SOIL_LIGHT, 0.6, t=t)
    for x, y, r in ((13, 45.5, 1.0), (30, 44.2, 0.9), (36, 46.5, 1.1), (22, 46.8, 0.8), (8, 47.5, 0.8), (41, 47.6, 0.8)):
        cv.fill(Ellipse(x, y, r), SOIL_DARK, 0.8, t=t)


def paw(cv, t, x, y, angle=0.0, claws_down=True):
    pt = t * rotate(angle, x, y)
    cv.fill(Ellipse(x, y, 5.0, 3.8), PAW_DARK, t=pt)
    cv.fill(Ellipse(x, y, 4.2, 3.0), PAW, t=pt)
    d = 1 if claws_down else -1
    for dx in (-2.2, 0.0, 2.2):
        cv.fill(Stroke([(x + dx, y + d * 1.4), (x + dx * 1.15, y + d * 3.6)], 1.1), CLAW, t=pt)


def body(cv, t):
    cv.fill(Ellipse(24, 29, 14.2, 15.2), FUR_DARK, t=t)
    cv.fill(Ellipse(24, 29, 13.2, 14.2), FUR, t=t)
    cv.fill(Ellipse(20.5, 21.5, 6.0, 4.0), FUR_LIGHT, 0.45, t=t * rotate(-20, 20.5, 21.5))
    # tuft of hair on top of the head
    for pts in (((22.5, 15.3), (21.0, 12.2)), ((24.0, 15.0), (24.2, 11.5)), ((25.5, 15.3), (27.2, 12.4))):
        cv.fill(Stroke(pts, 1.3), FUR_DARK, t=t)
    cv.fill(Ellipse(24, 32.5, 8.5, 8.0), FUR_LIGHT, 0.55, t=t)  # belly


def eyes(cv, t, kind, look=0.0):
    """kind: open, down (reading), happy (^ ^), worried."""
    for side in (-1, 1):
        x = 24 + side * 4.8
        if kind == "happy":
            cv.fill(Stroke(arc_points(x, 24.6, 2.0, 1.8, 200, 340, 8), 1.2), EYE, t=t)
            continue
        if kind == "down":  # looking down at the page
            cv.fill(Ellipse(x + look, 24.9, 1.6, 1.6), EYE, t=t)
            cv.fill(Ellipse(x + look - 0.5, 24.3, 0.5, 0.5), WHITE, t=t)
            cv.fill(Stroke(arc_points(x, 24.4, 2.1, 2.0, 205, 335, 8), 0.7), FUR_DARK, t=t)
            continue
        cv.fill(Ellipse(x + look, 24.0, 1.7, 1.9), EYE, t=t)
        cv.fill(Ellipse(x + look - 0.6, 23.3, 0.6, 0.6), WHITE, t=t)
        if kind == "worried":
            cv.fill(Stroke([(x - side * 2.2, 20.0), (x + side * 1.8, 21.2)], 1.0), FUR_DARK, t=t)


def face(cv, t, eye_kind="open", mouth="smile", look=0.0):
    cv.fill(Ellipse(24, 30.2, 7.8, 5.8), MUZZLE, t=t)
    for side in (-1, 1):
        cv.fill(Ellipse(24 + side * 9.0, 28.8, 2.3, 1.4), BLUSH, 0.55, t=t)
    eyes(cv, t, eye_kind, look)
    # whiskers
    for side in (-1, 1):
        for y0, y1 in ((29.3, 28.0), (30.6, 31.2)):
            cv.fill(Stroke([(24 + side * 5.2, y0), (24 + side * 10.8, y1)], 0.55), FUR_DARK, 0.75, t=t)
    # mouth below the snout
    if mouth == "smile":
        cv.fill(Stroke(arc_points(22.6, 33.0, 1.4, 1.2, 10, 170, 8) , 0.8), FUR_DARK, t=t)
        cv.fill(Stroke(arc_points(25.4, 33.0, 1.4, 1.2, 10, 170, 8), 0.8), FUR_DARK, t=t)
    elif mouth == "open":
        cv.fill(Ellipse(24, 34.2, 2.6, 2.1), rgb("8e2f3a"), t=t)
        cv.fill(Ellipse(24, 35.3, 1.6, 0.9), rgb("f28b98"), t=t)
    elif mouth == "wavy":
        pts = [(21.0 + i * 0.5, 34.0 + 0.6 * math.sin(i * 0.9)) for i in range(13)]
        cv.fill(Stroke(pts, 0.8), FUR_DARK, t=t)
    # snout
    cv.fill(Ellipse(24, 29.0, 4.4, 3.3), SNOUT_TIP, t=t)
    cv.fill(Ellipse(24, 28.9, 3.8, 2.8), SNOUT, t=t)
    cv.fill(Ellipse(24, 28.0, 2.0, 1.2), SNOUT_TIP, 0.8, t=t)
    cv.fill(Ellipse(22.7, 27.6, 0.9, 0.6), WHITE, 0.8, t=t)


def mole(cv, t=IDENTITY, pose="idle", tilt=0.0, lift=0.0, eye_kind="open", mouth="smile",
         look=0.0, book=None, arms_up=0.0, with_mound=True):
    """The whole mole. pose: idle, reading, cheer. book: None or dict of colors."""
    if with_mound:
        mound(cv, t)
    bt = t * translate(0, -lift) * rotate(tilt, 24, 44)
    if pose == "cheer":
        # arms up behind the head line, so they are drawn first
        for side in (-1, 1):
            hx, hy = 24 + side * (15.5 + arms_up * 0.6), 17.0 - arms_up * 2.2
            cv.fill(Stroke([(24 + side * 10, 30), (24 + side * 13.5, 24), (hx, hy + 2.0)], 5.8), FUR_DARK, t=bt)
            cv.fill(Stroke([(24 + side * 10, 30), (24 + side * 13.5, 24), (hx, hy + 2.0)], 4.4), FUR, t=bt)
            paw(cv, bt, hx, hy, angle=side * 25, claws_down=False)
    body(cv, bt)
    face(cv, bt, eye_kind, mouth, look)
    if with_mound:
        # the rim of the hole in front of the body; paws and book rest on it
        cv.fill(Clip(Ellipse(24, 47.8, 21, 8.0), Rect(0, 43.8, 48, 60)), SOIL, t=t)
        cv.fill(Stroke(arc_points(24, 47.8, 15.0, 4.0, 195, 345, 16), 0.9), SOIL_DARK, 0.7, t=t)
    if pose == "reading":
        open_book(cv, bt, book or {}, page_turn=look > 0)
        paw(cv, bt, 9.8, 41.0, angle=-25)
        paw(cv, bt, 38.2, 41.0, angle=25)
    elif pose != "cheer":
        paw(cv, bt, 15.0, 40.2, angle=-8)
        paw(cv, bt, 33.0, 40.2, angle=8)


def open_book(cv, t, colors, page_turn=False):
    cover = colors.get("cover", rgb("c8463c"))
    cover_dark = colors.get("cover_dark", rgb("8a2a24"))
    page = colors.get("page", rgb("fffaf0"))
    lines = colors.get("lines", rgb("9aa3b5"))
    cv.fill(Polygon([(6.5, 34.2), (24, 37.0), (41.5, 34.2), (41.5, 45.2), (24, 48.0), (6.5, 45.2)]), cover_dark, t=t)
    cv.fill(Polygon([(7.3, 34.9), (24, 37.6), (40.7, 34.9), (40.7, 44.5), (24, 47.2), (7.3, 44.5)]), cover, t=t)
    cv.fill(Polygon([(8.8, 34.3), (24, 36.8), (24, 45.6), (8.8, 43.1)]), page, t=t)
    cv.fill(Polygon([(24, 36.8), (39.2, 34.3), (39.2, 43.1), (24, 45.6)]), page, t=t)
    cv.fill(Stroke([(24, 36.8), (24, 45.6)], 0.7), cover_dark, 0.6, t=t)
    for i in range(3):
        y = 37.8 + i * 2.2
        cv.fill(Stroke([(12.5, y - 0.7), (21.8, y + 0.8)], 0.7), lines, t=t)
        cv.fill(Stroke([(26.2, y + 0.8), (35.5, y - 0.7)], 0.7), lines, t=t)
    if colors.get("spiral"):
        for i in range(4):
            y = 37.8 + i * 2.1
            cv.fill(Stroke(arc_points(24, y, 1.2, 0.8, 180, 360, 6), 0.6), rgb("5a5f6a"), t=t)
    if page_turn:  # a page lifting on the right
        cv.fill(Polygon([(24, 36.8), (34.5, 31.6), (37.0, 33.0), (24, 38.6)]), page, t=t)
        cv.fill(Stroke([(24, 36.8), (34.5, 31.6), (37.0, 33.0)], 0.5), lines, t=t)


def question_mark(cv, t, x, y, s=1.0, color=rgb("3d7be0")):
    tt = t * translate(x, y) * scale(s)
    pts = arc_points(0, -2.6, 3.0, 2.8, 190, 400, 14) + [(0.4, 2.0), (0.4, 3.4)]
    cv.fill(Stroke(pts, 3.0), rgb("1f4f9e"), t=tt)
    cv.fill(Stroke(pts, 2.0), color, t=tt)
    cv.fill(Ellipse(0.4, 7.0, 1.6), rgb("1f4f9e"), t=tt)
    cv.fill(Ellipse(0.4, 7.0, 1.1), color, t=tt)


def exclamation(cv, t, x, y, s=1.0, color=rgb("f29a1f")):
    tt = t * translate(x, y) * scale(s)
    cv.fill(Polygon([(-1.9, -6.5), (1.9, -6.5), (0.8, 3.0), (-0.8, 3.0)]), rgb("b35f08"), t=tt)
    cv.fill(Polygon([(-1.3, -6.0), (1.3, -6.0), (0.45, 2.5), (-0.45, 2.5)]), color, t=tt)
    cv.fill(Ellipse(0, 6.2, 1.7), rgb("b35f08"), t=tt)
    cv.fill(Ellipse(0, 6.2, 1.15), color, t=tt)


def sparkle(cv, t, x, y, r, color=rgb("f5c518")):
    cv.fill(Polygon(star_points(x, y, r, r * 0.32)), rgb("d19a00"), t=t)
    cv.fill(Polygon(star_points(x, y, r * 0.8, r * 0.24)), color, t=t)


def sweat(cv, t, x, y):
    cv.fill(Union(Ellipse(x, y + 1.2, 1.5), Polygon([(x - 1.4, y + 0.8), (x, y - 2.2), (x + 1.4, y + 0.8)])),
            rgb("7cc4f2"), t=t)


# ---------------------------------------------------------------------------------------
# Pictures
# ---------------------------------------------------------------------------------------

def status_pictures():
    """BM1..BM8: four pairs of two frames."""
    pics = {}

    def frame():
        return Canvas(48, 48)

    # BM3 / BM4 idle: the mole sways from side to side.
    for name, tilt in (("BM3", -3.5), ("BM4", 3.5)):
        cv = frame()
        mole(cv, pose="idle", tilt=tilt, look=-0.4 if tilt < 0 else 0.4)
        pics[name] = cv
    # BM1 / BM2 reading: eyes go from the left page to the right one, a page lifts.
    for name, look in (("BM1", -0.7), ("BM2", 0.7)):
        cv = frame()
        mole(cv, pose="reading", eye_kind="down", look=look)
        pics[name] = cv
    # BM5 / BM6 found nothing: the head tilts, a question mark on the other side.
    for name, tilt, qx in (("BM5", -9.0, 41.5), ("BM6", 9.0, 6.5)):
        cv = frame()
        mole(cv, pose="idle", tilt=tilt, eye_kind="worried", mouth="wavy")
        question_mark(cv, IDENTITY, qx, 9.5, 1.05)
        sweat(cv, IDENTITY, 14.0 if tilt > 0 else 34.0, 16.0)
        pics[name] = cv
    # BM7 / BM8 found: arms up, an exclamation mark and sparkles; the mole hops.
    for name, lift, up, sparks in (("BM7", -2.0, 0.0, ((5.0, 31.0, 3.0), (43.5, 6.0, 2.4))),
                                   ("BM8", -0.2, 1.5, ((43.0, 31.0, 3.0), (4.5, 6.0, 2.4)))):
        cv = frame()
        mole(cv, pose="cheer", lift=lift, arms_up=up, eye_kind="happy", mouth="open")
        exclamation(cv, IDENTITY, 24.0, 5.6, 0.72)
        for x, y, r in sparks:
            sparkle(cv, IDENTITY, x, y, r)
        pics[name] = cv
    return pics


def icon_picture(size=41):
    """size x size (41 in the version box): the mole's face on a round cream badge."""
    cv = Canvas(size, size)
    cv.t = scale(size / 41.0)
    cv.fill(Ellipse(20.5, 20.5, 20.0), rgb("c9a77a"))
    cv.fill(Ellipse(20.5, 20.5, 19.0), rgb("fff1d6"))
    t = cv.t * translate(20.5, 22.5) * scale(1.32) * translate(-24, -27)
    cv.fill(Ellipse(24, 27.5, 14.8, 13.2), FUR_DARK, t=t)
    cv.fill(Ellipse(24, 27.5, 13.8, 12.2), FUR, t=t)
    cv.fill(Ellipse(19.5, 21.0, 5.5, 3.4), FUR_LIGHT, 0.45, t=t * rotate(-20, 19.5, 21))
    for pts in (((22.5, 15.6), (21.0, 12.6)), ((24.0, 15.3), (24.2, 11.9)), ((25.5, 15.6), (27.2, 12.8))):
        cv.fill(Stroke(pts, 1.3), FUR_DARK, t=t)
    face(cv, t, "open", "smile")
    return cv


def version_picture():
    """113 x 105: the mole reading its notebook on a round meadow."""
    cv = Canvas(113, 105)
    badge = Ellipse(56.5, 52.5, 54.5, 51.0)
    cv.fill(Ellipse(56.5, 52.5, 55.5, 52.0), rgb("9fb7cf"))
    cv.fill(badge, lambda x, y: mix(rgb("cfe8fb"), rgb("f3faff"), y / 80.0))
    cv.fill(Clip(Rect(0, 76, 113, 105), badge), rgb("8fcf6a"))
    cv.fill(Clip(Ellipse(30, 80, 40, 7), badge), rgb("a8dc83"))
    for x, y, c in ((16, 84, rgb("ffffff")), (96, 86, rgb("ffd34d")), (88, 95, rgb("ff9bb3")), (24, 95, rgb("ffd34d"))):
        flower(cv, x, y, 2.6, c)
    sparkle(cv, IDENTITY, 17, 28, 4.0)
    sparkle(cv, IDENTITY, 95, 22, 3.0)
    t = translate(56.5, 100.0) * scale(2.05) * translate(-24, -47.5)
    mole(cv, t, pose="reading", eye_kind="down", look=0.3,
         book={"cover": rgb("3f8f8a"), "cover_dark": rgb("245955"), "spiral": True})
    cv.mask(Ellipse(56.5, 52.5, 55.5, 52.0))
    cv.fill(Stroke(arc_points(56.5, 52.5, 55.0, 51.5, 0, 360, 72), 1.2), rgb("9fb7cf"))
    return cv


def mix(a, b, k):
    k = max(0.0, min(1.0, k))
    return tuple(a[i] + (b[i] - a[i]) * k for i in range(3))


def flower(cv, x, y, r, petal, t=IDENTITY):
    cv.fill(Stroke([(x, y + r * 0.8), (x + 0.3, y + r * 3.0)], max(0.7, r * 0.35)), rgb("4f9a3c"), t=t)
    for i in range(5):
        a = math.radians(i * 72 - 90)
        cv.fill(Ellipse(x + math.cos(a) * r * 0.75, y + math.sin(a) * r * 0.75, r * 0.55), petal, t=t)
    cv.fill(Ellipse(x, y, r * 0.45), rgb("f2a81d"), t=t)


def cloud(cv, x, y, s):
    shape = Union(Ellipse(x, y, 14 * s, 7 * s), Ellipse(x - 10 * s, y + 2 * s, 9 * s, 5.5 * s),
                  Ellipse(x + 11 * s, y + 2 * s, 9 * s, 5 * s), Ellipse(x - 2 * s, y - 4 * s, 8 * s, 6 * s))
    cv.fill(shape, rgb("ffffff"), 0.95)


def index_card(cv, x, y, w, h, angle, tint):
    t = rotate(angle, x + w / 2, y + h / 2)
    cv.fill(Rect(x + 1.2, y + 1.5, x + w + 1.2, y + h + 1.5, 1.5), rgb("6f8f5a"), 0.35, t=t)
    cv.fill(Rect(x, y, x + w, y + h, 1.5), rgb("fffdf6"), t=t)
    cv.fill(Rect(x, y, x + w, y + 3.2, 1.0), tint, t=t)
    for i in range(3):
        yy = y + 6.5 + i * 3.3
        if yy < y + h - 1.5:
            cv.fill(Stroke([(x + 3, yy), (x + w - 3 - (i % 2) * 5, yy)], 0.8), rgb("a6b4c8"), t=t)


def splash_picture():
    """321 x 169: a sunny meadow, the mole with its notebook in front; the upper middle
    stays open sky for the title drawn over it."""
    w, h = 321, 169
    cv = Canvas(w, h, bg=(255, 255, 255))
    cv.gradient_rows(0, 120, rgb("a9d8f5"), rgb("eef8ff"))
    cv.gradient_rows(120, h, rgb("9ad56f"), rgb("6fb54a"))
    # sun at the top left, clouds low at both sides
    cv.fill(Ellipse(28, 26, 22), rgb("fffbe6"), 0.45)
    cv.fill(Ellipse(28, 26, 13), rgb("ffd94a"))
    for i in range(10):
        a = math.radians(i * 36 + 8)
        cv.fill(Stroke([(28 + math.cos(a) * 16.5, 26 + math.sin(a) * 16.5),
                        (28 + math.cos(a) * 21.0, 26 + math.sin(a) * 21.0)], 2.0), rgb("ffd94a"), 0.9)
    cloud(cv, 292, 36, 1.0)
    cloud(cv, 60, 84, 0.8)
    cloud(cv, 262, 80, 0.7)
    # hills behind the meadow
    cv.fill(Ellipse(60, 140, 120, 30), rgb("b6e08f"))
    cv.fill(Ellipse(270, 142, 110, 32), rgb("a8d982"))
    cv.fill(Rect(0, 128, w, h), lambda x, y: mix(rgb("92d068"), rgb("68ae44"), (y - 128) / 41.0))
    # grass blades and flowers
    for i in range(26):
        x = (i * 37 + 11) % w
        y = 134 + (i * 13) % 30
        cv.fill(Stroke([(x, y), (x - 1.5, y - 5.5)], 1.1), rgb("4f9a3c"), 0.8)
        cv.fill(Stroke([(x + 2, y), (x + 3.2, y - 4.5)], 1.0), rgb("4f9a3c"), 0.8)
    for x, y, c in ((24, 146, rgb("ffffff")), (52, 158, rgb("ffd34d")), (92, 150, rgb("ff9bb3")),
                    (276, 152, rgb("ffffff")), (300, 140, rgb("ff9bb3")), (250, 162, rgb("ffd34d")),
                    (128, 160, rgb("ffffff")), (196, 158, rgb("ff9bb3"))):
        flower(cv, x, y, 3.2, c)
    # cards scattered on the grass at the left
    index_card(cv, 66, 124, 30, 21, -12, rgb("f2a65a"))
    index_card(cv, 88, 130, 30, 21, 8, rgb("7fb4e6"))
    index_card(cv, 76, 140, 30, 21, -3, rgb("e97a8a"))
    # a pencil beside the cards
    pt = rotate(-28, 124, 150)
    cv.fill(Rect(112, 147.5, 136, 152.5, 1.0), rgb("f2c230"), t=pt)
    cv.fill(Rect(133, 147.5, 138, 152.5, 1.0), rgb("f29aa6"), t=pt)
    cv.fill(Polygon([(112, 147.5), (106, 150), (112, 152.5)]), rgb("e8c79b"), t=pt)
    cv.fill(Polygon([(108.2, 149.1), (106, 150), (108.2, 150.9)]), INK, t=pt)
    # the mole, out of its hole, reading the notebook
    t = translate(206, 167) * scale(2.35) * translate(-24, -47.5)
    mole(cv, t, pose="reading", eye_kind="down", look=0.3,
         book={"cover": rgb("3f8f8a"), "cover_dark": rgb("245955"), "spiral": True})
    sparkle(cv, IDENTITY, 250, 100, 4.0)
    sparkle(cv, IDENTITY, 165, 104, 3.0)
    return cv


def button_pictures():
    """24 x 20 glyphs for the six speed buttons, on a transparent ground."""
    out = {}
    W, H = 24, 20

    cv = Canvas(W, H)  # add: a green plus
    plus = Union(Rect(9.5, 3, 14.5, 17, 1.2), Rect(5, 7.5, 19, 12.5, 1.2))
    cv.fill(Union(Rect(8.5, 2, 15.5, 18, 1.8), Rect(4, 6.5, 20, 13.5, 1.8)), rgb("1f6e2e"))
    cv.fill(plus, rgb("3cb44b"))
    cv.fill(Rect(10.3, 3.8, 11.6, 8.0, 0.5), rgb("a6e6ad"), 0.9)
    out["add"] = cv

    cv = Canvas(W, H)  # insert: an arrow pointing between two rows
    for y in (2.5, 14.5):
        cv.fill(Rect(9, y, 22, y + 3.5, 0.8), rgb("8a94a6"))
        cv.fill(Rect(9.8, y + 0.8, 21.2, y + 2.7, 0.5), rgb("d5dbe6"))
    cv.fill(Stroke([(9.5, 10), (22, 10)], 1.0), rgb("2f6fd6"), 0.9)
    arrow = Polygon([(1.5, 7.8), (6.0, 7.8), (6.0, 5.0), (11.0, 10.0), (6.0, 15.0), (6.0, 12.2), (1.5, 12.2)])
    cv.fill(Stroke(arrow.p, 1.4, closed=True), rgb("1d4a99"))
    cv.fill(arrow, rgb("4d8ff0"))
    out["insert"] = cv

    cv = Canvas(W, H)  # delset: marked rows with their "----" marks
    for i, y in enumerate((1.5, 7.5, 13.5)):
        marked = i > 0
        cv.fill(Rect(1.5, y, 22.5, y + 5, 0.8), rgb("c0504d") if marked else rgb("8a94a6"))
        cv.fill(Rect(2.3, y + 0.8, 21.7, y + 4.2, 0.5), rgb("ffd9a8") if marked else rgb("eef1f6"))
        if marked:
            for k in range(4):
                cv.fill(Rect(3.3 + k * 2.2, y + 2.0, 4.7 + k * 2.2, y + 3.0), rgb("b3261e"))
        cv.fill(Rect(13.0, y + 2.0, 20.5, y + 3.0), rgb("7a8599"), 0.8)
    out["delset"] = cv

    cv = Canvas(W, H)  # delete: a bin with a red cross
    cv.fill(Polygon([(5.5, 6), (17.5, 6), (16.3, 18.5), (6.7, 18.5)]), rgb("4b5566"))
    cv.fill(Polygon([(6.6, 7), (16.4, 7), (15.4, 17.5), (7.6, 17.5)]), rgb("aab4c3"))
    for x in (9.3, 11.5, 13.7):
        cv.fill(Stroke([(x, 8.8), (x, 15.8)], 0.9), rgb("6d778a"))
    cv.fill(Rect(4, 3.5, 19, 6.2, 1.0), rgb("4b5566"))
    cv.fill(Rect(9.5, 1.5, 13.5, 4.0, 0.8), rgb("4b5566"))
    cross = [((14.5, 9.5), (22.0, 17.0)), ((22.0, 9.5), (14.5, 17.0))]
    for a, b in cross:
        cv.fill(Stroke([a, b], 3.6), rgb("ffffff"))
    for a, b in cross:
        cv.fill(Stroke([a, b], 2.2), rgb("d62828"))
    out["delete"] = cv

    cv = Canvas(W, H)  # modify: a pencil
    t = rotate(-38, 12, 10)
    cv.fill(Rect(5.0, 7.0, 19.5, 13.0, 0.6), rgb("8a5a00"), t=t)
    cv.fill(Rect(5.6, 7.7, 18.9, 12.3), rgb("f6c431"), t=t)
    cv.fill(Rect(5.6, 9.6, 18.9, 10.4), rgb("e0a100"), t=t)
    cv.fill(Rect(18.6, 7.0, 21.0, 13.0), rgb("9aa3ad"), t=t)
    cv.fill(Rect(20.6, 7.0, 23.2, 13.0, 1.2), rgb("f08a9b"), t=t)
    cv.fill(Polygon([(5.2, 7.0), (0.6, 10.0), (5.2, 13.0)]), rgb("e7c391"), t=t)
    cv.fill(Polygon([(2.3, 8.9), (0.6, 10.0), (2.3, 11.1)]), INK, t=t)
    cv.fill(Stroke([(2.0, 18.6), (9.5, 18.6)], 1.0), rgb("2f6fd6"), 0.8)
    out["modify"] = cv

    cv = Canvas(W, H)  # show: an eye
    lens = Clip(Ellipse(12, 18.5, 14.0, 12.5), Ellipse(12, 1.5, 14.0, 12.5))
    cv.fill(Clip(Ellipse(12, 18.5, 15.2, 13.7), Ellipse(12, 1.5, 15.2, 13.7)), rgb("2b3445"))
    cv.fill(lens, rgb("ffffff"))
    cv.fill(Clip(Ellipse(12, 10, 4.6), lens), rgb("2f7fd0"))
    cv.fill(Clip(Ellipse(12, 10, 2.2), lens), rgb("101820"))
    cv.fill(Ellipse(10.6, 8.7, 1.0), rgb("ffffff"), 0.9)
    out["show"] = cv
    return out


# ---------------------------------------------------------------------------------------
# Demo data
# ---------------------------------------------------------------------------------------

CLASSES = ["1.日本の地理", "2.歴史", "3.科学", "4.英単語", "5.料理", "6.メモ"]
FIELD_LABELS = ["クラス", "属性", "ノート", "タイトル", "質問", "答え"]
ATTRIBUTES = ["問題", "メモ", "重要"]
TITLES = ["東京", "大阪", "京都", "北海道", "沖縄", "全国", "古代", "中世", "近世", "近代", "現代",
          "物理", "化学", "生物", "地学", "名詞", "動詞", "形容詞", "熟語", "和食", "洋食", "中華",
          "お菓子", "買い物", "予定", "その他"]
# Search presets: first text, second text, attribute flags, range flag, AND flag, class.
PRESETS = [
    "東京,,1,1,1,0,0,1",
    "@b12,,1,1,1,0,0,1",
    "改革,江戸,1,1,1,0,1,2",
    "dna,,1,1,1,0,0,3",
    "km,,1,1,1,0,0,1",
    "ｶﾚｰ,ｺﾝﾋﾞﾆ,1,1,1,0,0,1",
]

# (class, attribute, note, title key, subject, body); empty note and title key are blank.
CARDS = [
    (1, 2, "", "z1", "日本の地理のクラスです",
     "都道府県・山・川・島の問題をまとめています。ﾀｲﾄﾙで地方別に分けてあります。"),
    (1, 1, "暗記", "f1", "日本でいちばん長い川は?",
     "信濃川（367km）。長野県では千曲川と呼ばれます。"),
    (1, 3, "頻出", "f2", "日本でいちばん高い山は?",
     "富士山（3776m）。静岡県と山梨県にまたがります。"),
    (1, 1, "", "a1", "東京都庁がある区は?",
     "新宿区。1991年に千代田区丸の内から移りました。"),
    (1, 3, "頻出", "b12", "「天下の台所」と呼ばれた町は?",
     "大阪。江戸時代に全国の米や物産が集まる商業の中心でした。"),
    (1, 1, "", "d1", "北海道の道庁所在地は?", "札幌市。"),
    (1, 1, "ｸｲｽﾞ", "c1", "ＴＯＫＹＯとＫＹＯＴＯの関係は?",
     "同じ文字の並べかえ（アナグラム）です。東京と京都も漢字が入れかわっています。"),
    (2, 1, "", "g1", "日本でいちばん大きい古墳は?",
     "大仙陵古墳（仁徳天皇陵）。大阪府堺市にある前方後円墳です。"),
    (2, 1, "暗記", "h1", "鎌倉幕府を開いたのはだれ?",
     "源頼朝。1192年に征夷大将軍になりました（1185年とする説もあります）。"),
    (2, 3, "続きあり", "i1", "江戸の三大改革は?(その1)",
     "1.享保の改革：8代将軍徳川吉宗。目安箱。 2.寛政の改革：老中松平定信。"),
    (2, 3, "続き", "i2", "江戸の三大改革は?(その2)",
     " 3.天保の改革：老中水野忠邦。株仲間の解散など。"),
    (2, 1, "", "j1", "廃藩置県が行われた年は?",
     "1871年（明治4年）。藩をやめて府と県を置きました。"),
    (2, 2, "", "k1", "日本国憲法が施行された日",
     "1947年5月3日。今の憲法記念日です。公布は1946年11月3日（文化の日）。"),
    (3, 1, "", "l1", "光の速さはおよそどれくらい?",
     "秒速約30万km。1秒で地球を7周半します。"),
    (3, 1, "暗記", "m1", "水の化学式は?", "H2O。水素原子2個と酸素原子1個からできています。"),
    (3, 3, "", "n1", "ＤＮＡは何の略?",
     "デオキシリボ核酸（deoxyribonucleic acid）。遺伝情報を伝える物質です。"),
    (3, 1, "", "o1", "地球から月までの距離は?", "約38万km。光なら約1.3秒で届きます。"),
    (3, 1, "", "m2", "ｐＨ７の水溶液は何性?", "中性。7より小さいと酸性、大きいとアルカリ性です。"),
    (3, 2, "ﾒﾓ", "l2", "長さの単位の換算",
     "1ｲﾝﾁ=2.54cm　1ﾌｨｰﾄ=30.48cm　1ﾏｲﾙ=約1.6km"),
    (4, 1, "", "p1", "「図書館」を英語で言うと?",
     "library（ﾗｲﾌﾞﾗﾘｰ）。bookstore は本屋さんです。"),
    (4, 3, "まちがい", "q1", "borrow と lend のちがいは?",
     "borrow は借りる、lend は貸す。Can I borrow your pen?"),
    (4, 1, "", "r1", "「便利な」を英語で言うと?",
     "convenient。コンビニ（convenience store）の語源です。"),
    (4, 2, "", "p2", "Wednesday のつづりの覚え方",
     "Wed-nes-day と三つに区切って覚えます。発音はウェンズデイ。"),
    (4, 1, "熟語", "s1", "look forward to の意味は?",
     "～を楽しみに待つ。to の後ろは名詞か動名詞（-ing）です。"),
    (5, 1, "", "t1", "和風だしの基本の材料は?",
     "昆布とかつお節。昆布は水から、かつお節は沸騰してから入れます。"),
    (5, 2, "", "t2", "肉じゃがの調味料の割合",
     "しょうゆ：みりん：砂糖＝２：２：１。ｼﾞｬｶﾞｲﾓはﾒｰｸｲﾝだと煮くずれしにくい。"),
    (5, 3, "注意", "u1", "カレーを一晩おくとおいしいのはなぜ?",
     "具の味がルーに溶け出してなじむため。夏は冷蔵庫で保存しましょう。"),
    (5, 1, "", "v1", "麻婆豆腐の「麻」の意味は?",
     "花椒（ホアジャオ）のしびれる辛さのこと。「辣」は唐辛子の辛さです。"),
    (5, 1, "", "w1", "プリンに「す」が立たないコツは?",
     "弱火で蒸して、温度を85℃くらいに保つこと。"),
    (6, 2, "", "", "自由なメモ用のクラスです",
     "買い物や予定をメモしておくと、ノートの欄でも検索できます。"),
    (6, 2, "土曜日", "x1", "買い物リスト", "牛乳・卵・食パン・ｺｰﾋｰ豆・ｷｯﾁﾝﾍﾟｰﾊﾟｰ"),
    (6, 3, "3/14", "y1", "歯医者の予約", "3月14日(木) 午後4時。診察券と保険証を忘れずに。"),
    (6, 2, "PC", "", "ＰＣの設定メモ", "プリンタはネットワークで共有。ﾌﾟﾘﾝﾀ名は手帳の最後のページ。"),
    (6, 2, "", "z2", "もぐら手帖の使い方メモ",
     "検索語の前に@をつけるとタイトル欄で探せます（例 @a1）。ノートの語はいつもORで加わります。"),
    (6, 2, "", "z3", "あいまい検索のメモ",
     "Option の Aimai をオンにして半角で dna や ｶﾚｰ と入れると ＤＮＡ や カレー も見つかります。"),
]


def sj(text):
    return text.encode("cp932")


def crlf_file(lines):
    return b"".join(line + b"\r\n" for line in lines)


def csv_line(card):
    cls, attr, note, key, subject, body = card
    fields = [b"2", sj("%2d" % cls), sj(str(attr)), sj(note) if note else b" " * 10,
              sj(key) if key else b" " * 6, sj(subject), sj(body) if body else b" " * 6]
    return b",".join(fields)


def check_demo_tables():
    problems = []

    def limit(what, text, n):
        if len(sj(text)) > n:
            problems.append("%s is %d bytes, over %d: %s" % (what, len(sj(text)), n, text))

    for line in CLASSES:
        limit("class", line, 20)
    for line in FIELD_LABELS:
        limit("field label", line, 8)
    for line in ATTRIBUTES:
        limit("attribute", line, 8)
    for line in TITLES:
        limit("title", line, 20)
    for line in PRESETS:
        limit("preset", line, 50)
    if (len(CLASSES), len(FIELD_LABELS), len(ATTRIBUTES), len(TITLES)) != (6, 6, 3, 26):
        problems.append("list lengths")
    for card in CARDS:
        cls, attr, note, key, subject, body = card
        tag = subject
        if not 1 <= cls <= len(CLASSES) or attr not in (1, 2, 3):
            problems.append("class or attribute of " + tag)
        limit("note of " + tag, note, 10)
        limit("title key of " + tag, key, 6)
        limit("subject", subject, 127)  # import blanks a subject of 128 bytes
        limit("body of " + tag, body, 175)
        if key and not ("a" <= key[0] <= "z" and key.isascii()):
            problems.append("title key does not start with a letter: " + tag)
        for text in card[2:]:
            if "," in text or "\r" in text or "\n" in text:
                problems.append("comma or line break in " + tag)
        if not subject:
            problems.append("empty subject")
        if len(csv_line(card)) > 255:
            problems.append("CSV line over 255 bytes: " + tag)
    classes_used = sorted({c[0] for c in CARDS})
    if classes_used != list(range(1, len(CLASSES) + 1)):
        problems.append("every class needs cards")
    if [c[0] for c in CARDS] != sorted(c[0] for c in CARDS):
        problems.append("cards must come class by class")
    if sorted({c[1] for c in CARDS}) != [1, 2, 3]:
        problems.append("all three attributes are to be used")
    return problems


def demo_files():
    files = {
        "QA.CTL": crlf_file(sj(c) for c in CLASSES),
        "QA_fld1.CTL": crlf_file(sj(c) for c in FIELD_LABELS),
        "QA_fld2.CTL": crlf_file(sj(c) for c in TITLES),
        "QA_fld3.CTL": crlf_file(sj(c) for c in ATTRIBUTES),
        # unused presets stay as a new preset file has them: a line of 50 spaces
        "QA_fld4.CTL": crlf_file([sj(p) for p in PRESETS] + [b" " * 50] * (30 - len(PRESETS))),
        "sample.csv": crlf_file(csv_line(c) for c in CARDS),
    }
    return files


def read_back_csv(data):
    """Reads sample.csv the way the import does and returns the cards it would make."""
    cards = []
    for line in data.split(b"\r\n")[:-1]:
        line = line[:255]
        if not line.startswith(b"2,"):
            raise ValueError("not a record line: %r" % line)
        parts = line.split(b",", 6)
        if len(parts) != 7:
            raise ValueError("fewer than seven fields: %r" % line)
        cls = int(parts[1].strip() or b"0")
        attr = int(parts[2])
        cards.append((cls, attr, parts[3].decode("cp932").rstrip(" "), parts[4].decode("cp932").rstrip(" "),
                      parts[5].decode("cp932"), parts[6].decode("cp932")))
    return cards


# ---------------------------------------------------------------------------------------
# Checks of what is on disk
# ---------------------------------------------------------------------------------------

class HelpParser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.anchors, self.links, self.charset = set(), [], None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        for key in ("id", "name"):
            if key in a and (key == "id" or tag == "a"):
                self.anchors.add(a[key])
        if tag == "a" and a.get("href", "").startswith("#"):
            self.links.append(a["href"][1:])
        if tag == "meta" and a.get("charset"):
            self.charset = a["charset"].lower()


MENU_WORDS = ["NewFile", "Open", "Import", "Export", "Quit", "Add", "Insert", "DelSet", "Delete", "Modfy",
              "Show", "Seqno", "Class", "Attribute", "Title", "Note", "Subject", "Keyselect", "2stMenu",
              "Aimai", "Field", "Version", "Database", "Help"]


def check_help(path):
    problems = []
    if not os.path.exists(path):
        return ["missing " + path]
    raw = open(path, "rb").read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        return ["fa7.HLP is not UTF-8"]
    p = HelpParser()
    p.feed(text)
    if p.charset != "utf-8":
        problems.append("fa7.HLP lacks <meta charset=\"utf-8\">")
    for link in p.links:
        if link not in p.anchors:
            problems.append("fa7.HLP links to a missing anchor #" + link)
    for word in MENU_WORDS:
        if not re.search(r"\b%s\(" % re.escape(word), text):
            problems.append("fa7.HLP does not name the menu item " + word)
    for label in ["その1", "その10", "そのA", "そのB", "(その"]:
        if label not in text:
            problems.append("fa7.HLP does not name the label " + label)
    return problems


def check_bmp(path):
    data = open(path, "rb").read()
    magic, size, _, _, offset = struct.unpack("<2sIHHI", data[:14])
    hsize, w, h, planes, bpp, comp = struct.unpack("<IiiHHI", data[14:34])
    ok = (magic == b"BM" and size == len(data) == 54 + 48 * 48 * 3 and offset == 54 and hsize == 40 and
          (w, h, planes, bpp, comp) == (48, 48, 1, 24, 0))
    # the corners are the white background
    corner = data[offset:offset + 3] + data[offset + 47 * 3:offset + 48 * 3]
    return [] if ok and corner == b"\xff" * 6 else ["bad BMP " + path]


def check_png(path, size):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return ["bad PNG " + path]
    w, h = struct.unpack(">II", data[16:24])
    return [] if (w, h) == size else ["%s is %dx%d, not %dx%d" % (path, w, h, size[0], size[1])]


PNG_SIZES = {"icon.png": (41, 41), "version.png": (113, 105), "splash.png": (321, 169)}
# The icon of the desktop entry, in the sizes of the icon theme.
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
ICONS = os.path.join(ASSETS, "icons")


def icon_file(size):
    return os.path.join(ICONS, "mogura-techo-%d.png" % size)
BUTTON_NAMES = ["add", "insert", "delset", "delete", "modify", "show"]


def check_all():
    problems = check_demo_tables()
    for i in range(1, 9):
        path = os.path.join(ASSETS, "BM%d.BMP" % i)
        problems += check_bmp(path) if os.path.exists(path) else ["missing " + path]
    for name, size in PNG_SIZES.items():
        path = os.path.join(ASSETS, name)
        problems += check_png(path, size) if os.path.exists(path) else ["missing " + path]
    for name in BUTTON_NAMES:
        path = os.path.join(BUTTONS, name + ".png")
        problems += check_png(path, (24, 20)) if os.path.exists(path) else ["missing " + path]
    for size in ICON_SIZES:
        path = icon_file(size)
        problems += check_png(path, (size, size)) if os.path.exists(path) else ["missing " + path]
    for name, data in demo_files().items():
        path = os.path.join(DEMO, name)
        if not os.path.exists(path) or open(path, "rb").read() != data:
            problems.append("demo file differs from the tables: " + path)
    expected = [(c, a, n, k, s, b) for c, a, n, k, s, b in CARDS]
    if read_back_csv(demo_files()["sample.csv"]) != expected:
        problems.append("sample.csv does not read back as the cards")
    problems += check_help(os.path.join(ASSETS, "fa7.HLP"))
    return problems


def make_all(preview_dir=None):
    for name, cv in status_pictures().items():
        write(os.path.join(ASSETS, name + ".BMP"), bmp24_bytes(cv))
        if preview_dir:
            write(os.path.join(preview_dir, name + ".png"), png_bytes(cv))
    write(os.path.join(ASSETS, "icon.png"), png_bytes(icon_picture()))
    os.makedirs(ICONS, exist_ok=True)
    for size in ICON_SIZES:
        write(icon_file(size), png_bytes(icon_picture(size)))
    write(os.path.join(ASSETS, "version.png"), png_bytes(version_picture()))
    write(os.path.join(ASSETS, "splash.png"), png_bytes(splash_picture(), opaque=True))
    for name, cv in button_pictures().items():
        write(os.path.join(BUTTONS, name + ".png"), png_bytes(cv))
    for name, data in demo_files().items():
        write(os.path.join(DEMO, name), data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only check the files under assets/")
    ap.add_argument("--preview", metavar="DIR", help="also write the status pictures as PNG into DIR")
    args = ap.parse_args()
    table_problems = check_demo_tables()
    if table_problems and not args.check:
        print("\n".join(table_problems), file=sys.stderr)
        return 1
    if not args.check:
        make_all(args.preview)
    problems = check_all()
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    print("assets ok: %s" % os.path.relpath(ASSETS, os.getcwd()))
    return 0


if __name__ == "__main__":
    sys.exit(main())

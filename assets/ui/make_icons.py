#!/usr/bin/env python3
"""Draws the game's interface pictures into assets/ui/icons/*.png.

Every picture is built from signed distance functions (negative inside), so edges come out
anti-aliased at any size without supersampling. Plain glyphs are white on transparent, so a screen
can tint them with its Image colour; the settings toggles carry their own colours (a coloured disc
when on, a grey one with a slash when off).

Only the standard library is used:  python3 assets/ui/make_icons.py
"""
import math
import os
import struct
import zlib

SIZE = 256
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "icons")

# The palette shared with the scene (main.json): keep the two in step.
WHITE = (1.0, 1.0, 1.0)
NAVY = (0x1B / 255, 0x26 / 255, 0x3B / 255)
GREEN = (0x2E / 255, 0xC4 / 255, 0x6B / 255)
BLUE = (0x3D / 255, 0x8B / 255, 0xF2 / 255)
VIOLET = (0x8E / 255, 0x5C / 255, 0xF0 / 255)
GREY = (0x9A / 255, 0xA3 / 255, 0xB5 / 255)
GOLD = (0xFF / 255, 0xC8 / 255, 0x3D / 255)


# ---- distance functions (pixel units, y down) ---------------------------------------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry, angle=0.0):
    c, s = math.cos(-angle), math.sin(-angle)

    def d(x, y):
        px, py = x - cx, y - cy
        px, py = px * c - py * s, px * s + py * c
        k = math.hypot(px / rx, py / ry)
        return (k - 1.0) * min(rx, ry)
    return d


def box(cx, cy, hw, hh, r=0.0, angle=0.0):
    c, s = math.cos(-angle), math.sin(-angle)

    def d(x, y):
        px, py = x - cx, y - cy
        px, py = px * c - py * s, px * s + py * c
        qx, qy = abs(px) - hw + r, abs(py) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return d


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        pax, pay = x - ax, y - ay
        bax, bay = bx - ax, by - ay
        h = max(0.0, min(1.0, (pax * bax + pay * bay) / (bax * bax + bay * bay)))
        return math.hypot(pax - bax * h, pay - bay * h) - r
    return d


def polygon(points, rounding=0.0):
    n = len(points)

    def d(x, y):
        best = (x - points[0][0]) ** 2 + (y - points[0][1]) ** 2
        sign = 1.0
        j = n - 1
        for i in range(n):
            vix, viy = points[i]
            vjx, vjy = points[j]
            ex, ey = vjx - vix, vjy - viy
            wx, wy = x - vix, y - viy
            h = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            bx, by = wx - ex * h, wy - ey * h
            best = min(best, bx * bx + by * by)
            c1 = y >= viy
            c2 = y < vjy
            c3 = ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                sign = -sign
            j = i
        return sign * math.sqrt(best) - rounding
    return d


def arc(cx, cy, radius, thickness, start, end):
    """A ring piece from angle `start` to `end` (degrees, clockwise on screen from +x), round ends."""
    a0, a1 = math.radians(start), math.radians(end)
    ends = [(cx + radius * math.cos(a), cy + radius * math.sin(a)) for a in (a0, a1)]

    def d(x, y):
        ang = math.atan2(y - cy, x - cx)
        rel = (ang - a0) % (2 * math.pi)
        if rel <= (a1 - a0) % (2 * math.pi) or abs(a1 - a0) >= 2 * math.pi:
            return abs(math.hypot(x - cx, y - cy) - radius) - thickness
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - thickness
    return d


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def outline(f, width):
    return lambda x, y: abs(f(x, y)) - width


def coverage(dist):
    return max(0.0, min(1.0, 0.5 - dist))


# ---- picture assembly ---------------------------------------------------------------------------

def render(layers, size=SIZE):
    """layers: list of (distance function, (r, g, b), alpha), painted in order."""
    rgba = bytearray(size * size * 4)
    base = layers[0][1]
    for py in range(size):
        y = py + 0.5
        for px in range(size):
            x = px + 0.5
            r, g, b = base
            a = 0.0
            for f, col, alpha in layers:
                c = coverage(f(x, y)) * alpha
                if c <= 0.0:
                    continue
                # "over" in straight alpha
                out_a = c + a * (1 - c)
                r = (col[0] * c + r * a * (1 - c)) / out_a
                g = (col[1] * c + g * a * (1 - c)) / out_a
                b = (col[2] * c + b * a * (1 - c)) / out_a
                a = out_a
            i = (py * size + px) * 4
            rgba[i:i + 4] = bytes((round(r * 255), round(g * 255), round(b * 255), round(a * 255)))
    return rgba


def write_png(path, rgba, size=SIZE):
    raw = b"".join(b"\x00" + bytes(rgba[y * size * 4:(y + 1) * size * 4]) for y in range(size))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---- glyphs (drawn on a 256 box, centred) -------------------------------------------------------

def speaker(ox=0.0, scale=1.0):
    s = scale
    body = box(ox + 88 * s, 128, 20 * s, 26 * s, 6 * s)
    cone = polygon([(ox + 96 * s, 104), (ox + 140 * s, 66), (ox + 140 * s, 190), (ox + 96 * s, 152)], 6 * s)
    return union(body, cone)


def glyph_sound_on():
    waves = union(arc(140, 128, 34, 9, -50, 50), arc(140, 128, 66, 9, -52, 52))
    return union(speaker(-16), waves)


def glyph_sound_off():
    cross = union(capsule(160, 100, 208, 156, 10), capsule(208, 100, 160, 156, 10))
    return union(speaker(-16), cross)


def glyph_music():
    head1 = ellipse(92, 176, 28, 21, math.radians(-22))
    head2 = ellipse(176, 158, 28, 21, math.radians(-22))
    stem1 = box(112, 120, 8, 58, 3)
    stem2 = box(196, 102, 8, 58, 3)
    beam = polygon([(104, 62), (204, 40), (204, 76), (104, 98)], 3)
    return union(head1, head2, stem1, stem2, beam)


def glyph_phone():
    frame = outline(box(128, 128, 42, 72, 16), 8)
    speaker_slot = box(128, 74, 12, 3.5, 3.5)
    home = circle(128, 180, 7)
    buzz_left = union(arc(128, 128, 80, 7, 155, 205), arc(128, 128, 104, 7, 160, 200))
    buzz_right = union(arc(128, 128, 80, 7, -25, 25), arc(128, 128, 104, 7, -20, 20))
    return union(frame, speaker_slot, home, buzz_left, buzz_right)


def glyph_phone_still():
    frame = outline(box(128, 128, 42, 72, 16), 8)
    return union(frame, box(128, 74, 12, 3.5, 3.5), circle(128, 180, 7))


def with_slash(glyph, gap=11):
    """The glyph crossed out from top-left to bottom-right, with a clear gap either side."""
    cut = capsule(56, 56, 200, 200, 12 + gap)
    return union(subtract(glyph, cut), capsule(56, 56, 200, 200, 12))


def glyph_gear():
    teeth = [box(128 + 82 * math.cos(a), 128 + 82 * math.sin(a), 20, 17, 5, a)
             for a in (i * math.pi / 4 for i in range(8))]
    wheel = union(circle(128, 128, 74), *teeth)
    return subtract(wheel, circle(128, 128, 30))


def glyph_reset():
    # A ring open at the top right, with an arrowhead at its start pointing back round the ring.
    cx, cy, r, start = 128, 134, 70, -50
    ring = arc(cx, cy, r, 15, start, 250)
    a = math.radians(start)
    px, py = cx + r * math.cos(a), cy + r * math.sin(a)
    tx, ty = math.sin(a), -math.cos(a)      # tangent, against the ring's direction
    nx, ny = math.cos(a), math.sin(a)       # outward
    head = polygon([(px + nx * 38, py + ny * 38), (px + tx * 48, py + ty * 48), (px - nx * 38, py - ny * 38)], 5)
    return union(ring, head)


def glyph_close():
    return union(capsule(76, 76, 180, 180, 18), capsule(180, 76, 76, 180, 18))


def glyph_star(cx=128, cy=134, outer=112, inner=48, rounding=8):
    pts = []
    for i in range(10):
        rr = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return polygon(pts, rounding)


def glyph_video():
    body = box(104, 128, 70, 52, 16)
    lens = polygon([(176, 128), (222, 90), (222, 166)], 8)
    play = polygon([(86, 100), (86, 156), (132, 128)], 4)
    return subtract(union(body, lens), play)


def glyph_clock():
    ring = outline(circle(128, 128, 92), 14)
    hands = union(capsule(128, 128, 128, 70, 11), capsule(128, 128, 170, 150, 11))
    return union(ring, hands)


def glyph_play():
    return polygon([(88, 60), (88, 196), (200, 128)], 14)


def glyph_people():
    head1 = circle(100, 92, 32)
    body1 = subtract(circle(100, 196, 66), box(100, 246, 90, 50))
    head2 = circle(170, 100, 26)
    body2 = subtract(circle(170, 190, 54), box(170, 240, 80, 50))
    return union(subtract(union(head2, body2), union(circle(100, 92, 44), circle(100, 196, 78))), head1, body1)


def glyph_box():
    # A wooden crate: frame with a diagonal brace.
    frame = outline(box(128, 128, 86, 86, 12), 14)
    brace = capsule(62, 194, 194, 62, 13)
    return union(frame, subtract(brace, subtract(box(128, 128, 200, 200), box(128, 128, 80, 80))))


def glyph_hand():
    # A pointing hand, index finger up: the fingertip (the point that touches) is at about (106, 30).
    def shape(x, y):
        k = 0.84
        u, v = 116 + (x - 112) / k, 112 + (y - 104) / k
        index = capsule(112, 40, 112, 140, 24)
        middle = capsule(150, 122, 150, 150, 22)
        ring = capsule(184, 132, 184, 158, 20)
        little = capsule(214, 146, 214, 168, 17)
        palm = polygon([(88, 130), (226, 146), (218, 214), (178, 246), (120, 246), (86, 200)], 14)
        thumb = capsule(60, 150, 96, 196, 21)
        return union(index, middle, ring, little, palm, thumb)(u, v) * k
    return shape


def glyph_arrow_down():
    shaft = capsule(128, 34, 128, 150, 20)
    head = polygon([(60, 130), (196, 130), (128, 222)], 10)
    return union(shaft, head)


# ---- the pictures -------------------------------------------------------------------------------

def plain(glyph):
    return render([(glyph, WHITE, 1.0)])


def toggle(glyph, colour):
    disc = circle(128, 128, 124)
    return render([(disc, colour, 1.0), (lambda x, y, g=glyph: g(128 + (x - 128) / 0.68, 128 + (y - 128) / 0.68) * 0.68,
                                          WHITE, 1.0)])


def badge_star():
    star = glyph_star()
    return render([(lambda x, y: star(x, y) - 10, (0xE0 / 255, 0x8A / 255, 0x10 / 255), 1.0), (star, GOLD, 1.0),
                   (glyph_star(128, 128, 62, 27, 4), (1.0, 0.9, 0.55), 0.55)])


def outlined_hand():
    hand = glyph_hand()
    return render([(lambda x, y: hand(x, y) - 9, NAVY, 1.0), (hand, WHITE, 1.0)])


PICTURES = {
    "sound_on": lambda: toggle(glyph_sound_on(), GREEN),
    "sound_off": lambda: toggle(glyph_sound_off(), GREY),
    "music_on": lambda: toggle(glyph_music(), BLUE),
    "music_off": lambda: toggle(with_slash(glyph_music()), GREY),
    "vibration_on": lambda: toggle(glyph_phone(), VIOLET),
    "vibration_off": lambda: toggle(with_slash(glyph_phone_still()), GREY),
    "gear": lambda: plain(glyph_gear()),
    "reset": lambda: plain(glyph_reset()),
    "close": lambda: plain(glyph_close()),
    "star": badge_star,
    "star_plain": lambda: plain(glyph_star()),
    "video": lambda: plain(glyph_video()),
    "clock": lambda: plain(glyph_clock()),
    "play": lambda: plain(glyph_play()),
    "people": lambda: plain(glyph_people()),
    "crate": lambda: plain(glyph_box()),
    "hand": outlined_hand,
    "arrow_down": lambda: plain(glyph_arrow_down()),
}


def main(names=None):
    os.makedirs(OUT, exist_ok=True)
    for name, make in PICTURES.items():
        if names and name not in names:
            continue
        write_png(os.path.join(OUT, name + ".png"), make())
        print("wrote", os.path.relpath(os.path.join(OUT, name + ".png")))


if __name__ == "__main__":
    import sys
    main(sys.argv[1:])

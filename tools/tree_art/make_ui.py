#!/usr/bin/env python3
"""Draws the money tree's controls and boost panels as SVG into assets/Art/Tree/: the boost
buttons, the rainbow of the double boost, the PayPal stage markers, the upgrade button's
icons and the illustrations of the offer and congratulation panels.

Gradient coordinates are percentages (the game's SVG rasteriser reads bare numbers as
canvas units). Run:  python3 tools/tree_art/make_ui.py
"""
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Art", "Tree")


class Art:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs, self.body, self.ids = [], [], 0

    def radial(self, stops, cx=50, cy=40, r=70):
        self.ids += 1
        s = "".join('<stop offset="%g" stop-color="%s" stop-opacity="%g"/>' % (o, c, a) for o, c, a in stops)
        self.defs.append('<radialGradient id="r%d" cx="%g%%" cy="%g%%" r="%g%%">%s</radialGradient>' % (self.ids, cx, cy, r, s))
        return "url(#r%d)" % self.ids

    def linear(self, stops, x1=0, y1=0, x2=0, y2=100):
        self.ids += 1
        s = "".join('<stop offset="%g" stop-color="%s"/>' % (o, c) for o, c in stops)
        self.defs.append('<linearGradient id="l%d" x1="%g%%" y1="%g%%" x2="%g%%" y2="%g%%">%s</linearGradient>'
                         % (self.ids, x1, y1, x2, y2, s))
        return "url(#l%d)" % self.ids

    def add(self, e):
        self.body.append(e)

    def save(self, name):
        with open(os.path.join(OUT, name), "w") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n<defs>%s</defs>\n%s\n</svg>\n'
                    % (self.w, self.h, self.w, self.h, "".join(self.defs), "\n".join(self.body)))


def pts(p):
    return " ".join("%.1f,%.1f" % q for q in p)


def round_button(a, c, r, light, mid, dark):
    a.add('<circle cx="%g" cy="%g" r="%g" fill="#000000" fill-opacity="0.22"/>' % (c, c + 4, r))
    a.add('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (c, c, r, a.radial([(0, light, 1), (0.7, mid, 1), (1, dark, 1)], 45, 35, 75)))
    a.add('<circle cx="%g" cy="%g" r="%g" fill="none" stroke="#ffffff" stroke-width="4" stroke-opacity="0.9"/>' % (c, c, r - 3))
    a.add('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#ffffff" fill-opacity="0.35"/>' % (c, c - r * 0.5, r * 0.62, r * 0.3))


def bolt(a, x, y, s, fill="#fff6b0", stroke="#d98a00"):
    p = [(x + 0.15 * s, y - s), (x - 0.45 * s, y + 0.1 * s), (x - 0.02 * s, y + 0.1 * s),
         (x - 0.18 * s, y + s), (x + 0.45 * s, y - 0.15 * s), (x + 0.02 * s, y - 0.15 * s)]
    a.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round"/>' % (pts(p), fill, stroke, s * 0.1))


def gem(a, x, y, s, top="#e8fdff", mid="#5fe0ff", deep="#1a8fd6"):
    outline = [(x - s, y - s * 0.35), (x - s * 0.55, y - s * 0.8), (x + s * 0.55, y - s * 0.8), (x + s, y - s * 0.35), (x, y + s)]
    a.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round"/>' % (pts(outline), mid, deep, s * 0.1))
    a.add('<polygon points="%s" fill="%s"/>' % (pts([(x - s * 0.55, y - s * 0.8), (x + s * 0.55, y - s * 0.8), (x + s * 0.3, y - s * 0.35), (x - s * 0.3, y - s * 0.35)]), top))
    a.add('<polygon points="%s" fill="%s" fill-opacity="0.5"/>' % (pts([(x + s * 0.3, y - s * 0.35), (x + s, y - s * 0.35), (x, y + s)]), deep))
    a.add('<polygon points="%s" fill="#ffffff" fill-opacity="0.7"/>' % pts([(x - s * 0.7, y - s * 0.4), (x - s * 0.3, y - s * 0.4), (x - s * 0.05, y + s * 0.55)]))


def sparkle(a, x, y, s, colour="#ffffff"):
    a.add('<path d="M%g %g Q%g %g %g %g Q%g %g %g %g Q%g %g %g %g Q%g %g %g %g Z" fill="%s"/>'
          % (x, y - s, x, y, x + s, y, x, y, x, y + s, x, y, x - s, y, x, y, x, y - s, colour))


def hand(a, x, y, s):
    """A pointing hand seen from the back, index finger up, for "tap by itself"."""
    skin, line = "#ffe2c4", "#c98a5a"
    a.add('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" stroke-width="%g"/>'
          % (x - 0.16 * s, y - s, 0.32 * s, 1.05 * s, 0.16 * s, skin, line, 0.07 * s))
    a.add('<path d="M%g %g h%g a%g %g 0 0 1 %g %g v%g a%g %g 0 0 1 %g %g h%g a%g %g 0 0 1 %g %g v%g a%g %g 0 0 1 %g %g z" fill="%s" stroke="%s" stroke-width="%g"/>'
          % (x - 0.42 * s, y - 0.1 * s, 0.8 * s, 0.18 * s, 0.18 * s, 0.18 * s, 0.18 * s, 0.52 * s, 0.3 * s, 0.3 * s, -0.3 * s, 0.3 * s,
             -0.56 * s, 0.3 * s, 0.3 * s, -0.3 * s, -0.3 * s, -0.5 * s, 0.2 * s, 0.2 * s, 0.2 * s, -0.2 * s, skin, line, 0.07 * s))
    a.add('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>' % (x - 0.16 * s, y - 0.25 * s, 0.32 * s, 0.3 * s, 0.12 * s, skin))
    for i in range(3):
        a.add('<path d="M%g %g v%g" stroke="%s" stroke-width="%g" stroke-linecap="round"/>'
              % (x - 0.26 * s + i * 0.2 * s + 0.1 * s, y + 0.08 * s, 0.16 * s, line, 0.05 * s))


def ripples(a, x, y, r, colour="#ffffff"):
    for k, op in ((1.0, 0.9), (1.5, 0.5)):
        a.add('<path d="M%g %g A%g %g 0 0 1 %g %g" stroke="%s" stroke-opacity="%g" stroke-width="%g" fill="none" stroke-linecap="round"/>'
              % (x - r * k * 0.8, y - r * k * 0.6, r * k, r * k, x + r * k * 0.8, y - r * k * 0.6, colour, op, r * 0.22))


def auto_button():
    a = Art(120, 124)
    round_button(a, 60, 56, "#9fe6ff", "#2f9df0", "#1659b8")
    ripples(a, 60, 40, 16)
    hand(a, 60, 66, 40)
    bolt(a, 88, 80, 16)
    a.save("auto_button.svg")


def double_button():
    a = Art(120, 124)
    round_button(a, 60, 56, "#f6b8ff", "#b14be8", "#6a1fa8")
    gem(a, 46, 52, 20, "#fff0fb", "#ff7ad0", "#c0308e")
    gem(a, 72, 62, 22)
    sparkle(a, 30, 30, 7)
    sparkle(a, 92, 34, 5, "#fff6b0")
    a.save("double_button.svg")


def rainbow():
    a = Art(440, 230)
    bands = ["#ff4d5e", "#ff9a3c", "#ffe14d", "#5fd35f", "#3cb8ff", "#6a6cf6", "#b45cf0"]
    cx, cy, outer, width = 220, 226, 214, 16
    for i, col in enumerate(bands):
        r = outer - i * width - width / 2
        a.add('<path d="M%g %g A%g %g 0 0 1 %g %g" stroke="%s" stroke-width="%g" fill="none" stroke-opacity="0.85"/>'
              % (cx - r, cy, r, r, cx + r, cy, col, width + 0.6))
    for x in (34, 406):  # clouds at the feet
        for dx, dy, r in ((-18, -6, 16), (0, -16, 20), (20, -6, 16), (0, 2, 18)):
            a.add('<circle cx="%g" cy="%g" r="%g" fill="#ffffff"/>' % (x + dx, 214 + dy, r))
    a.save("rainbow.svg")


def diamond_icon():
    a = Art(64, 64)
    gem(a, 32, 30, 26)
    sparkle(a, 52, 12, 6)
    a.save("diamond.svg")


def arrow_up():
    a = Art(64, 64)
    p = [(32, 4), (60, 32), (44, 32), (44, 60), (20, 60), (20, 32), (4, 32)]
    a.add('<polygon points="%s" fill="%s" stroke="#1f7a1f" stroke-width="4" stroke-linejoin="round"/>'
          % (pts(p), a.linear([(0, "#b8ff7a"), (1, "#3cb43c")])))
    a.add('<polygon points="%s" fill="#ffffff" fill-opacity="0.45"/>' % pts([(32, 10), (50, 28), (32, 28)]))
    a.save("arrow_up.svg")


def gift_marker():
    """A PayPal stage marker: a gift box with a cash band."""
    a = Art(64, 64)
    a.add('<ellipse cx="32" cy="60" rx="22" ry="4" fill="#000000" fill-opacity="0.2"/>')
    a.add('<rect x="8" y="26" width="48" height="32" rx="5" fill="%s" stroke="#b0401e" stroke-width="3"/>'
          % a.linear([(0, "#ff8a5c"), (1, "#e8452a")]))
    a.add('<rect x="4" y="18" width="56" height="12" rx="4" fill="%s" stroke="#b0401e" stroke-width="3"/>'
          % a.linear([(0, "#ffa07a"), (1, "#f05a3a")]))
    a.add('<rect x="27" y="18" width="10" height="40" fill="#ffd84a" stroke="#c8901a" stroke-width="2"/>')
    for side in (-1, 1):
        a.add('<path d="M32 18 C%g 2 %g 6 %g 18 Z" fill="#ffd84a" stroke="#c8901a" stroke-width="2.5" stroke-linejoin="round"/>'
              % (32 + side * 8, 32 + side * 22, 32 + side * 4))
    a.add('<circle cx="32" cy="42" r="8" fill="#ffe98a" stroke="#c8901a" stroke-width="2"/>')
    a.add('<path d="M35 38 Q30 36 29 39 Q29 42 32 42 Q35 42 35 45 Q34 48 29 46 M32 35 v14" stroke="#a06a08" stroke-width="2" fill="none" stroke-linecap="round"/>')
    a.save("gift_marker.svg")


def clock():
    a = Art(32, 32)
    a.add('<circle cx="16" cy="17" r="13" fill="#ffffff" stroke="#ff7a2e" stroke-width="4"/>')
    a.add('<path d="M16 10 V17 L21 20" stroke="#5a3a1a" stroke-width="3" fill="none" stroke-linecap="round" stroke-linejoin="round"/>')
    a.add('<rect x="12" y="0" width="8" height="4" rx="2" fill="#ff7a2e"/>')
    a.save("clock.svg")


def rays():
    a = Art(400, 400)
    for k in range(16):
        a0 = k * 2 * math.pi / 16
        a1 = a0 + math.pi / 16
        p = [(200, 200), (200 + 200 * math.cos(a0), 200 + 200 * math.sin(a0)), (200 + 200 * math.cos(a1), 200 + 200 * math.sin(a1))]
        a.add('<polygon points="%s" fill="#fff3a6" fill-opacity="%g"/>' % (pts(p), 0.55 if k % 2 else 0.35))
    a.add('<circle cx="200" cy="200" r="200" fill="%s"/>' % a.radial([(0, "#fffbe0", 0.9), (0.5, "#fff3a6", 0.25), (1, "#fff3a6", 0)], 50, 50, 50))
    a.save("rays.svg")


def offer_auto():
    a = Art(200, 170)
    a.add('<circle cx="100" cy="90" r="74" fill="%s"/>' % a.radial([(0, "#dff6ff", 1), (1, "#8fd4ff", 1)], 50, 40, 60))
    ripples(a, 100, 52, 24, "#2f9df0")
    hand(a, 100, 104, 62)
    bolt(a, 150, 118, 24)
    bolt(a, 48, 70, 16)
    sparkle(a, 160, 40, 9)
    sparkle(a, 36, 130, 7)
    a.save("offer_auto.svg")


def offer_double():
    a = Art(200, 170)
    a.add('<circle cx="100" cy="90" r="74" fill="%s"/>' % a.radial([(0, "#fbe6ff", 1), (1, "#d9a0f5", 1)], 50, 40, 60))
    gem(a, 76, 82, 38, "#fff0fb", "#ff7ad0", "#c0308e")
    gem(a, 124, 98, 42)
    sparkle(a, 40, 40, 10)
    sparkle(a, 166, 50, 8, "#fff6b0")
    sparkle(a, 150, 150, 6)
    a.save("offer_double.svg")


def play_icon():
    a = Art(48, 48)
    a.add('<rect x="2" y="8" width="44" height="32" rx="8" fill="#ffffff"/>')
    a.add('<polygon points="19,16 19,32 32,24" fill="#2aa84a"/>')
    a.save("play.svg")


def close_icon():
    a = Art(64, 64)
    a.add('<circle cx="32" cy="34" r="28" fill="#000000" fill-opacity="0.2"/>')
    a.add('<circle cx="32" cy="31" r="28" fill="%s" stroke="#ffffff" stroke-width="4"/>' % a.linear([(0, "#ff8a7a"), (1, "#e0342a")]))
    a.add('<path d="M21 20 L43 42 M43 20 L21 42" stroke="#ffffff" stroke-width="7" stroke-linecap="round"/>')
    a.save("close.svg")


def ribbon():
    a = Art(360, 80)
    dark = "#c0392b"
    a.add('<polygon points="0,24 40,24 40,70 20,58 0,70" fill="%s"/>' % dark)
    a.add('<polygon points="360,24 320,24 320,70 340,58 360,70" fill="%s"/>' % dark)
    a.add('<path d="M30 10 Q180 -6 330 10 L330 58 Q180 44 30 58 Z" fill="%s" stroke="#a02a1e" stroke-width="3"/>'
          % a.linear([(0, "#ff7a5c"), (1, "#e8452a")]))
    a.add('<path d="M40 16 Q180 2 320 16" stroke="#ffffff" stroke-opacity="0.45" stroke-width="4" fill="none"/>')
    a.save("ribbon.svg")


def main():
    os.makedirs(OUT, exist_ok=True)
    for fn in (auto_button, double_button, rainbow, diamond_icon, arrow_up, gift_marker, clock, rays,
               offer_auto, offer_double, play_icon, close_icon, ribbon):
        fn()


if __name__ == "__main__":
    main()

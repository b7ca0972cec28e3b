#!/usr/bin/env python3
"""Draws the twenty money-tree stages as SVG (assets/Art/Tree/tree1.svg ... tree20.svg) and
writes their templates (assets/Prefabs/FrondTree/tree1.json ... tree20.json).

Every stage shares one 240 x 240 canvas standing on the same soil mound, so a player sees
the tree grow from a sapling into a crystal tree: the trunk thickens and rises, the crown
widens and changes colour (spring green, deep green, teal, gold, violet, crystal), and the
fruit turns from a few coins into diamonds and gems with sparkles and a glow.

Only shapes the game's SVG rasteriser draws are used: paths, circles, ellipses, polygons,
linear and radial gradients. Run:  python3 tools/tree_art/make_trees.py
"""
import json
import math
import os
import random

ASSETS = os.path.join(os.path.dirname(__file__), "..", "..", "assets")
OUT = os.path.join(ASSETS, "Art", "Tree")
TEMPLATES = os.path.join(ASSETS, "Prefabs", "FrondTree")
SIZE = 240
GROUND_Y = 214

# Crown colours per stage: (light, mid, dark).
CROWNS = [
    ("#c9f27a", "#8fd94a", "#4f9e2a"),  # 1 sapling leaves
    ("#c2f07a", "#86d64c", "#4a9a2c"),
    ("#b6ec72", "#78cf48", "#41922b"),
    ("#a6e86c", "#66c845", "#378a2c"),
    ("#92e26a", "#52be48", "#2e812f"),
    ("#7fdc6c", "#40b24a", "#287631"),
    ("#6fd67a", "#30a850", "#206c36"),
    ("#66d58e", "#26a060", "#1a6440"),
    ("#5fd4a2", "#1f9c72", "#16604a"),
    ("#5ad4b6", "#1a9a86", "#145c56"),
    ("#5cd0c8", "#18929a", "#135764"),
    ("#b8e25a", "#86b82a", "#557a1a"),  # 12 the leaves turn golden
    ("#e2df58", "#b8b226", "#7a7418"),
    ("#f6d35a", "#e0a92a", "#9a6c16"),
    ("#ffc85e", "#f29a2e", "#a85c18"),
    ("#ffb36a", "#f07a3a", "#a2441e"),
    ("#ff9fb0", "#ea5f8c", "#9c2f5e"),  # 17 magic blossom
    ("#e5a6ff", "#b562e6", "#6a2fa0"),
    ("#b9b2ff", "#7a6cf0", "#3f33a8"),
    ("#b8f4ff", "#6ad2f2", "#3a7fd0"),  # 20 crystal
]
# Extra blob colours of the crystal crown.
CRYSTAL = [("#ffe0f7", "#f7a6e2", "#c45aae"), ("#e6dcff", "#b8a4fa", "#6a52cc"),
           ("#d8fff6", "#8aeed6", "#3aa89a")]


def lerp(a, b, t):
    return a + (b - a) * t


class Svg:
    def __init__(self):
        self.defs = []
        self.body = []
        self.ids = 0

    def gradient_radial(self, stops, cx=0.38, cy=0.32, r=0.75):
        self.ids += 1
        gid = "g%d" % self.ids
        s = "".join('<stop offset="%g" stop-color="%s"%s/>' % (o, c, "" if a == 1 else ' stop-opacity="%g"' % a)
                    for o, c, a in stops)
        # Fractions of the shape's box are written as percentages: the rasteriser reads
        # bare numbers as canvas units.
        self.defs.append('<radialGradient id="%s" cx="%g%%" cy="%g%%" r="%g%%">%s</radialGradient>'
                         % (gid, cx * 100, cy * 100, r * 100, s))
        return "url(#%s)" % gid

    def gradient_linear(self, stops, x1=0, y1=0, x2=1, y2=0):
        self.ids += 1
        gid = "g%d" % self.ids
        s = "".join('<stop offset="%g" stop-color="%s"/>' % (o, c) for o, c in stops)
        self.defs.append('<linearGradient id="%s" x1="%g%%" y1="%g%%" x2="%g%%" y2="%g%%">%s</linearGradient>'
                         % (gid, x1 * 100, y1 * 100, x2 * 100, y2 * 100, s))
        return "url(#%s)" % gid

    def add(self, element):
        self.body.append(element)

    def text(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
                "<defs>%s</defs>\n%s\n</svg>\n" % (SIZE, SIZE, SIZE, SIZE, "".join(self.defs), "\n".join(self.body)))


def pts(points):
    return " ".join("%.1f,%.1f" % p for p in points)


def ground(svg, stage):
    soil = svg.gradient_linear([(0, "#9a6a3e"), (1, "#6e4524")], 0, 0, 0, 1)
    width = lerp(70, 104, (stage - 1) / 19)
    svg.add('<ellipse cx="120" cy="%d" rx="%.1f" ry="13" fill="#000000" fill-opacity="0.18"/>' % (GROUND_Y + 8, width + 6))
    svg.add('<path d="M%.1f %d Q120 %d %.1f %d Z" fill="%s"/>'
            % (120 - width, GROUND_Y + 8, GROUND_Y - 22, 120 + width, GROUND_Y + 8, soil))
    grass = svg.gradient_linear([(0, "#8ee05a"), (1, "#4caa34")], 0, 0, 0, 1)
    svg.add('<path d="M%.1f %d Q120 %d %.1f %d Q120 %d %.1f %d Z" fill="%s"/>'
            % (120 - width * 0.9, GROUND_Y, GROUND_Y - 22, 120 + width * 0.9, GROUND_Y, GROUND_Y - 10,
               120 - width * 0.9, GROUND_Y, grass))
    rnd = random.Random(stage * 7)
    for i in range(5 + stage // 3):
        x = 120 + (i - (5 + stage // 3) / 2) * (width * 1.6 / (5 + stage // 3)) + rnd.uniform(-3, 3)
        h = rnd.uniform(6, 11)
        svg.add('<path d="M%.1f %d L%.1f %.1f L%.1f %d Z" fill="#5fbf3c"/>' % (x - 3, GROUND_Y - 4, x, GROUND_Y - 4 - h, x + 3, GROUND_Y - 4))


def trunk(svg, stage, top_y, base_w, top_w):
    golden = stage >= 17
    dark, light = ("#b07a1e", "#f2c45a") if golden else ("#6b4226", "#a8703e")
    fill = svg.gradient_linear([(0, dark), (0.55, light), (1, dark)])
    base_y = GROUND_Y - 6
    bend = 4 if stage % 2 else -4
    d = ("M%.1f %.1f C%.1f %.1f %.1f %.1f %.1f %.1f L%.1f %.1f C%.1f %.1f %.1f %.1f %.1f %.1f Z"
         % (120 - base_w / 2 - (6 if stage >= 8 else 0), base_y,
            120 - base_w / 2 + bend, lerp(base_y, top_y, 0.4), 120 - top_w / 2 + bend, lerp(base_y, top_y, 0.7),
            120 - top_w / 2, top_y, 120 + top_w / 2, top_y,
            120 + top_w / 2 + bend, lerp(base_y, top_y, 0.7), 120 + base_w / 2 + bend, lerp(base_y, top_y, 0.4),
            120 + base_w / 2 + (6 if stage >= 8 else 0), base_y))
    svg.add('<path d="%s" fill="%s"/>' % (d, fill))
    # Bark lines and, on bigger trees, branches reaching into the crown.
    for i in range(min(3, stage // 4)):
        y = lerp(base_y - 10, top_y + 14, (i + 1) / 4)
        svg.add('<path d="M%.1f %.1f q4 -3 8 0" stroke="%s" stroke-width="1.6" fill="none" stroke-linecap="round"/>'
                % (116 - i, y, dark))
    if stage >= 4:
        reach = lerp(18, 46, min(1, (stage - 4) / 14))
        w = lerp(3, 7, min(1, (stage - 4) / 14))
        for side in (-1, 1):
            svg.add('<path d="M120 %.1f Q%.1f %.1f %.1f %.1f" stroke="%s" stroke-width="%.1f" fill="none" stroke-linecap="round"/>'
                    % (top_y + 18, 120 + side * reach * 0.5, top_y + 10, 120 + side * reach, top_y - 4, dark, w))


def sapling(svg):
    stem = svg.gradient_linear([(0, "#4f9e2a"), (1, "#8fd94a")])
    svg.add('<path d="M118 %d C116 180 122 160 120 146 L124 146 C126 160 120 180 124 %d Z" fill="%s"/>'
            % (GROUND_Y - 6, GROUND_Y - 6, stem))
    light, mid, dark = CROWNS[0]
    for side, rot in ((-1, -25), (1, 25)):
        fill = svg.gradient_radial([(0, light, 1), (1, mid, 1)])
        svg.add('<ellipse cx="%d" cy="146" rx="26" ry="12" fill="%s" stroke="%s" stroke-width="1.5" transform="rotate(%d %d 146)"/>'
                % (120 + side * 24, fill, dark, rot, 120 + side * 24))
        svg.add('<path d="M122 148 Q%d 140 %d %d" stroke="%s" stroke-width="1.4" fill="none"/>'
                % (120 + side * 22, 120 + side * 44, 142, dark))
    fill = svg.gradient_radial([(0, light, 1), (1, mid, 1)])
    svg.add('<ellipse cx="122" cy="128" rx="11" ry="19" fill="%s" stroke="%s" stroke-width="1.5"/>' % (fill, dark))
    coin(svg, 122, 126, 6)


def crown_blobs(stage, cx, cy, radius):
    """Circles that together make a cloud-like crown; more and rounder with each stage."""
    rnd = random.Random(stage * 31 + 5)
    blobs = [(cx, cy, radius * 0.78)]
    count = 5 + stage // 2
    for i in range(count):
        a = (i / count) * 2 * math.pi + rnd.uniform(-0.2, 0.2)
        dist = radius * rnd.uniform(0.48, 0.6)
        r = radius * rnd.uniform(0.36, 0.48)
        x = cx + math.cos(a) * dist * 1.12
        y = cy + math.sin(a) * dist * 0.86
        blobs.append((x, y, r))
    blobs.sort(key=lambda b: b[1])
    return blobs


def crown(svg, stage, cx, cy, radius):
    if stage >= 15:
        halo = svg.gradient_radial([(0, "#fff6c0", 0.85), (0.6, "#ffe27a", 0.35), (1, "#ffe27a", 0)], 0.5, 0.5, 0.5)
        svg.add('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (cx, cy, radius * 1.45, halo))
    light, mid, dark = CROWNS[stage - 1]
    # A dark under-layer gives the crown depth.
    shade = svg.gradient_radial([(0, mid, 1), (1, dark, 1)], 0.5, 0.4, 0.7)
    svg.add('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s"/>' % (cx, cy + radius * 0.1, radius * 1.02, radius * 0.86, shade))
    for i, (x, y, r) in enumerate(crown_blobs(stage, cx, cy, radius)):
        if stage == 20 and i % 2:
            light_i, mid_i, dark_i = CRYSTAL[(i // 2) % len(CRYSTAL)]
        else:
            light_i, mid_i, dark_i = light, mid, dark
        fill = svg.gradient_radial([(0, light_i, 1), (0.65, mid_i, 1), (1, dark_i, 1)])
        svg.add('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (x, y, r, fill))
    # Soft highlight on the upper left.
    gloss = svg.gradient_radial([(0, "#ffffff", 0.55), (1, "#ffffff", 0)], 0.5, 0.5, 0.5)
    svg.add('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s"/>'
            % (cx - radius * 0.35, cy - radius * 0.4, radius * 0.45, radius * 0.28, gloss))


def coin(svg, x, y, r):
    fill = svg.gradient_radial([(0, "#fff3a0", 1), (0.6, "#ffc928", 1), (1, "#d88a0e", 1)])
    svg.add('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" stroke="#b86e08" stroke-width="%.1f"/>' % (x, y, r, fill, r * 0.16))
    svg.add('<path d="M%.1f %.1f L%.1f %.1f" stroke="#c77a0a" stroke-width="%.1f" stroke-linecap="round"/>'
            % (x, y - r * 0.5, x, y + r * 0.5, r * 0.22))


def diamond(svg, x, y, s, colours=("#e8fdff", "#5fe0ff", "#1a8fd6")):
    top, mid, deep = colours
    outline = [(x - s, y - s * 0.35), (x - s * 0.55, y - s * 0.8), (x + s * 0.55, y - s * 0.8),
               (x + s, y - s * 0.35), (x, y + s)]
    svg.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="%.1f" stroke-linejoin="round"/>'
            % (pts(outline), mid, deep, max(0.8, s * 0.12)))
    svg.add('<polygon points="%s" fill="%s"/>' % (pts([(x - s * 0.55, y - s * 0.8), (x + s * 0.55, y - s * 0.8),
                                                        (x + s * 0.3, y - s * 0.35), (x - s * 0.3, y - s * 0.35)]), top))
    svg.add('<polygon points="%s" fill="%s" fill-opacity="0.55"/>' % (pts([(x + s * 0.3, y - s * 0.35), (x + s, y - s * 0.35), (x, y + s)]), deep))
    svg.add('<polygon points="%s" fill="#ffffff" fill-opacity="0.7"/>' % pts([(x - s * 0.7, y - s * 0.4), (x - s * 0.3, y - s * 0.4), (x - s * 0.05, y + s * 0.55)]))


def sparkle(svg, x, y, s, colour="#ffffff"):
    svg.add('<path d="M%.1f %.1f Q%.1f %.1f %.1f %.1f Q%.1f %.1f %.1f %.1f Q%.1f %.1f %.1f %.1f Q%.1f %.1f %.1f %.1f Z" fill="%s"/>'
            % (x, y - s, x, y, x + s, y, x, y, x, y + s, x, y, x - s, y, x, y, x, y - s, colour))


def fruit(svg, stage, cx, cy, radius):
    rnd = random.Random(stage * 101 + 3)
    count = min(2 + stage, 18)
    placed = []
    for i in range(count):
        for _ in range(40):
            a = rnd.uniform(0, 2 * math.pi)
            d = radius * math.sqrt(rnd.uniform(0.05, 0.72))
            x, y = cx + math.cos(a) * d * 1.1, cy + math.sin(a) * d * 0.82 + radius * 0.08
            if all((x - px) ** 2 + (y - py) ** 2 > (radius * 0.28) ** 2 for px, py in placed):
                break
        placed.append((x, y))
        size = lerp(5, 11, (stage - 1) / 19) * rnd.uniform(0.85, 1.15)
        if stage < 6 or (stage < 12 and i % 2 == 0):
            coin(svg, x, y, size * 0.9)
        elif stage >= 17 and i % 3 == 0:
            diamond(svg, x, y, size * 1.15, ("#fff0fb", "#ff7ad0", "#c0308e"))
        elif stage >= 13 and i % 4 == 1:
            diamond(svg, x, y, size * 1.1, ("#f4ffe8", "#7df07a", "#2aa04a"))
        else:
            diamond(svg, x, y, size * (1.25 if stage >= 15 else 1.0))
    if stage >= 9:
        for i in range(min(12, stage - 7)):
            a = rnd.uniform(0, 2 * math.pi)
            d = radius * rnd.uniform(0.9, 1.25)
            sparkle(svg, cx + math.cos(a) * d, cy + math.sin(a) * d * 0.85, rnd.uniform(3.5, 6.5),
                    "#fffbd0" if i % 2 else "#ffffff")


def topper(svg, stage, cx, top):
    """The crowning jewel of the last stages."""
    if stage == 20:
        star = []
        for k in range(10):
            r = 16 if k % 2 == 0 else 7
            a = -math.pi / 2 + k * math.pi / 5
            star.append((cx + math.cos(a) * r, top + math.sin(a) * r))
        fill = svg.gradient_radial([(0, "#fffbe0", 1), (0.6, "#ffd43a", 1), (1, "#e09a10", 1)])
        svg.add('<polygon points="%s" fill="%s" stroke="#c07a08" stroke-width="1.5" stroke-linejoin="round"/>' % (pts(star), fill))
    elif stage >= 18:
        diamond(svg, cx, top, 11, ("#ffffff", "#b28cff", "#5a36c0"))


def draw(stage):
    svg = Svg()
    ground(svg, stage)
    if stage == 1:
        sapling(svg)
        return svg.text()
    t = (stage - 2) / 18
    radius = lerp(36, 80, t ** 0.8)
    trunk_h = lerp(30, 52, t)
    crown_cy = GROUND_Y - 6 - trunk_h - radius * 0.7
    trunk(svg, stage, crown_cy + radius * 0.35, lerp(14, 40, t), lerp(8, 22, t))
    crown(svg, stage, 120, crown_cy, radius)
    fruit(svg, stage, 120, crown_cy, radius)
    topper(svg, stage, 120, crown_cy - radius * 0.88)
    return svg.text()


# The tree's two animations: it sways while idle and squashes when tapped.
MOTIONS = {"idle": {"shape": "sway", "seconds": 2.4}, "tap": {"shape": "squash", "seconds": 0.35}}


def template(stage):
    """A tree stands on the bottom edge of its parent (TreeParent) and sways around its foot."""
    return {
        "name": "tree%d" % stage,
        "rect": {"anchor": "bottom", "pivot": [0.5, 0], "pos": [0, 0], "size": [SIZE + 10, SIZE + 10]},
        "components": [
            {"type": "Image", "sprite": "Art/Tree/tree%d.svg" % stage, "raycastTarget": False, "preserveAspect": True},
            {"type": "SkeletonAnimation", "startAnimation": "idle", "motions": MOTIONS},
        ],
    }


def main():
    os.makedirs(OUT, exist_ok=True)
    os.makedirs(TEMPLATES, exist_ok=True)
    for stage in range(1, 21):
        with open(os.path.join(OUT, "tree%d.svg" % stage), "w") as f:
            f.write(draw(stage))
        with open(os.path.join(TEMPLATES, "tree%d.json" % stage), "w") as f:
            json.dump(template(stage), f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()

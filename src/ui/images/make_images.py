#!/usr/bin/env python3
"""Writes the program's pictures as SVG: the team helmets (helmet_away_NN.svg and
helmet_home_NN.svg for teams 1..30), the status, player, spread and login pictures, the splash,
about, winner and congratulations pictures and the application icon; then images.qrc listing them.

Every helmet is the same side view (helmet_template.svg) recoloured with the team's scheme: shell,
stripe pattern and colours, face mask, and the team's letters drawn in a block letter of our own
(strokes, no font). The away helmet faces right; the home helmet is its mirror image, except that
the letters still read left to right.

Run from anywhere: python3 src/ui/images/make_images.py
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH = 120  # viewBox width of the template; the mirror axis is WIDTH / 2

# Block letters on a 4 x 6 grid (M and W 5 wide, I 3 wide): polylines, y grows downwards.
GLYPHS = {
    "A": (4, "M0,6 V1.6 L1.6,0 H2.4 L4,1.6 V6 M0,3.6 H4"),
    "B": (4, "M0,3 H2.8 L4,4.2 V4.8 L2.8,6 H0 V0 H2.6 L3.6,1 V2 L2.6,3"),
    "C": (4, "M4,0 H1.2 L0,1.2 V4.8 L1.2,6 H4"),
    "D": (4, "M0,0 V6 H2.4 L4,4.4 V1.6 L2.4,0 Z"),
    "E": (4, "M4,0 H0 V6 H4 M0,3 H3"),
    "F": (4, "M4,0 H0 V6 M0,3 H3"),
    "G": (4, "M4,0 H1.2 L0,1.2 V4.8 L1.2,6 H4 V3.4 H2.2"),
    "H": (4, "M0,0 V6 M4,0 V6 M0,3 H4"),
    "I": (3, "M0,0 H3 M1.5,0 V6 M0,6 H3"),
    "J": (4, "M4,0 V4.8 L2.8,6 H1.2 L0,4.8 V4"),
    "K": (4, "M0,0 V6 M0,3.6 L4,0 M1.7,2.1 L4,6"),
    "L": (4, "M0,0 V6 H4"),
    "M": (5, "M0,6 V0 L2.5,3.2 L5,0 V6"),
    "N": (4, "M0,6 V0 L4,6 V0"),
    "O": (4, "M1.2,0 H2.8 L4,1.2 V4.8 L2.8,6 H1.2 L0,4.8 V1.2 Z"),
    "P": (4, "M0,6 V0 H2.8 L4,1.2 V2.2 L2.8,3.4 H0"),
    "R": (4, "M0,6 V0 H2.8 L4,1.2 V2.2 L2.8,3.4 H0 M2.2,3.4 L4,6"),
    "S": (4, "M4,0 H1.2 L0,1.2 V1.8 L1.2,3 H2.8 L4,4.2 V4.8 L2.8,6 H0"),
    "T": (4, "M0,0 H4 M2,0 V6"),
    "U": (4, "M0,0 V4.8 L1.2,6 H2.8 L4,4.8 V0"),
    "V": (4, "M0,0 L2,6 L4,0"),
    "W": (5, "M0,0 V6 L2.5,2.8 L5,6 V0"),
    "Y": (4, "M0,0 L2,3 L4,0 M2,3 V6"),
    "1": (3, "M0.3,1.2 L1.5,0 V6 M0,6 H3"),
    "6": (4, "M4,0 H1.2 L0,1.2 V4.8 L1.2,6 H2.8 L4,4.8 V4.2 L2.8,3 H0"),
    "9": (4, "M4,3 H1.2 L0,1.8 V1.2 L1.2,0 H2.8 L4,1.2 V4.8 L2.8,6 H0"),
    "!": (0, "M0,0 V3.7 M0,5.7 V6"),
    " ": (1.6, ""),
}
GAP = 1.7  # between letters, in grid units

# id, letters, shell, stripe pattern, stripe, stripe edge, face mask, letter fill, letter outline
# Patterns: single (one wide band), double (two bands), edged (a band edged in a second colour),
# triple (a wide band between two thin ones).
TEAMS = [
    (1, "BUF", "#1f45b8", "edged", "#d42028", "#ffffff", "#c9ccd1", "#ffffff", "#d42028"),
    (2, "IND", "#f4f4f4", "single", "#1f45b8", None, "#1f45b8", "#1f45b8", "#0c1c4a"),
    (3, "MIA", "#2fbfb6", "edged", "#f2781a", "#0b3b5c", "#ffffff", "#ffffff", "#0b3b5c"),
    (4, "NE", "#b0b4bc", "triple", "#14245a", "#d42028", "#14245a", "#14245a", "#ffffff"),
    (5, "NYJ", "#1f9a3a", "double", "#ffffff", None, "#ffffff", "#ffffff", "#0b4a1c"),
    (6, "CIN", "#f2781a", "double", "#1c1c1e", None, "#1c1c1e", "#1c1c1e", "#ffffff"),
    (7, "BAL", "#4a2888", "edged", "#e0b03a", "#1c1c1e", "#1c1c1e", "#e0b03a", "#1c1c1e"),
    (8, "HOU", "#90ccf0", "single", "#d42028", None, "#ffffff", "#d42028", "#ffffff"),
    (9, "JAC", "#0090aa", "edged", "#1c1c1e", "#e0b03a", "#1c1c1e", "#1c1c1e", "#e0b03a"),
    (10, "PIT", "#1c1c1e", "single", "#f4c430", None, "#f4c430", "#f4c430", "#ffffff"),
    (11, "DEN", "#14245a", "edged", "#f2781a", "#ffffff", "#f2781a", "#f2781a", "#ffffff"),
    (12, "KC", "#d42028", "double", "#ffffff", None, "#ffffff", "#ffffff", "#f4c430"),
    (13, "OAK", "#4a4e55", "triple", "#1c1c1e", "#c9ccd1", "#c9ccd1", "#c9ccd1", "#1c1c1e"),
    (14, "SD", "#f6d838", "edged", "#14245a", "#ffffff", "#14245a", "#14245a", "#ffffff"),
    (15, "SEA", "#98c83c", "single", "#0c2a4a", None, "#0c2a4a", "#0c2a4a", "#ffffff"),
    (16, "ARI", "#ecdfb4", "triple", "#9b1b30", "#1c1c1e", "#9b1b30", "#9b1b30", "#ffffff"),
    (17, "DAL", "#52708f", "triple", "#ffffff", "#0c1c4a", "#ffffff", "#ffffff", "#0c1c4a"),
    (18, "NYG", "#2f86d6", "edged", "#ffffff", "#d42028", "#c9ccd1", "#ffffff", "#14245a"),
    (19, "PHI", "#0c6a62", "double", "#c9ccd1", None, "#c9ccd1", "#ffffff", "#0a2a2c"),
    (20, "WAS", "#801030", "edged", "#f4c430", "#ffffff", "#f4c430", "#f4c430", "#ffffff"),
    (21, "CHI", "#6e4a26", "edged", "#f2781a", "#ffffff", "#f2781a", "#ffffff", "#f2781a"),
    (22, "DET", "#3ec6f2", "double", "#ffffff", None, "#ffffff", "#14245a", "#ffffff"),
    (23, "GB", "#1f5a30", "single", "#f4c430", None, "#f4c430", "#f4c430", "#ffffff"),
    (24, "MIN", "#8e6cd0", "edged", "#f4c430", "#ffffff", "#f4c430", "#ffffff", "#3a1f70"),
    (25, "TB", "#7e776b", "single", "#d42028", None, "#d42028", "#ffffff", "#b01018"),
    (26, "ATL", "#a8441c", "triple", "#1c1c1e", "#ffffff", "#1c1c1e", "#1c1c1e", "#ffffff"),
    (27, "CAR", "#dc4f94", "single", "#1c1c1e", None, "#ffffff", "#ffffff", "#1c1c1e"),
    (28, "NO", "#b8902c", "edged", "#1c1c1e", "#ffffff", "#1c1c1e", "#1c1c1e", "#ffffff"),
    (29, "SF", "#caa678", "triple", "#d42028", "#1c1c1e", "#d42028", "#b01018", "#ffffff"),
    (30, "STL", "#8e2aa0", "edged", "#ffffff", "#14245a", "#14245a", "#ffffff", "#14245a"),
]

# The shell outline, drawn from the bottom of the brow up the front, over the top, down the back,
# then along the bottom edge, round the jaw and up the face opening. The first CROWN segments are
# the crown, along which the stripes run.
SHELL = [
    ("M", (99, 46)),
    ("C", (101, 41), (101, 35), (98, 29)),
    ("C", (92, 15), (76, 6), (56, 6)),
    ("C", (37, 6), (18, 14), (10, 33)),
    ("C", (4, 48), (7, 68), (18, 79)),
    ("C", (27, 81), (37, 78), (48, 81)),
    ("C", (60, 85), (78, 86), (91, 83)),
    ("C", (95, 82), (96, 77), (92, 75)),
    ("L", (84, 70)),
    ("C", (78, 67), (75, 63), (75, 57)),
    ("C", (75, 52), (78, 48), (84, 47)),
    ("Z",),
]
CROWN = 4
# Face mask bars: the cage from the brow round the front to the chin, two cross bars, an upright.
MASK = (
    "M93,47.5 C106,47 112.5,53 112.5,62 C112.5,75 107,84.5 95,85.5 H90 "
    "M77.5,59.5 C90,58.5 102,58.5 112.5,60 M86.5,72.5 C95,72 102,72.5 110.5,73.5 "
    "M101,48.5 C101.8,62 101.8,74 100.5,85.5"
)

# Where the letters sit on the away helmet, and the box they must fit in (viewBox units).
LOGO_CX, LOGO_CY, LOGO_W, LOGO_H = 46.0, 46.0, 46.0, 21.0
LETTER_STROKE = 1.45  # grid units


def mix(colour, other, t):
    """colour moved by t (0..1) towards other."""
    a = [int(colour[i : i + 2], 16) for i in (1, 3, 5)]
    b = [int(other[i : i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def luminance(colour):
    r, g, b = (int(colour[i : i + 2], 16) / 255 for i in (1, 3, 5))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def letters(text, cx, cy, box_w=LOGO_W, box_h=LOGO_H, stroke=LETTER_STROKE):
    """Block letters as one stroked path centred on (cx, cy) and as large as fits the box, and
    the stroke width to draw them with."""
    total = sum(GLYPHS[c][0] for c in text) + GAP * (len(text) - 1) + stroke
    height = 6 + stroke
    scale = min(box_w / total, box_h / height)
    x0 = cx - total * scale / 2 + stroke * scale / 2
    y0 = cy - height * scale / 2 + stroke * scale / 2
    parts = []
    x = 0.0
    for c in text:
        width, d = GLYPHS[c]
        if d:
            parts.append(transform_path(d, x0 + x * scale, y0, scale))
        x += width + GAP
    return " ".join(parts), stroke * scale


def transform_path(d, dx, dy, s):
    """Moves and scales an M/L/H/V/Z path written with absolute commands."""
    out = []
    tokens = d.replace(",", " ").split()
    i = 0
    cmd = None
    while i < len(tokens):
        t = tokens[i]
        if t[0].isalpha():
            cmd = t[0]
            rest = t[1:]
            if cmd == "Z":
                out.append("Z")
                i += 1
                continue
            if rest:
                tokens[i] = rest
            else:
                i += 1
            continue
        if cmd in "ML":
            x, y = float(tokens[i]), float(tokens[i + 1])
            out.append("%s%.2f,%.2f" % (cmd, dx + x * s, dy + y * s))
            i += 2
        elif cmd == "H":
            out.append("H%.2f" % (dx + float(t) * s))
            i += 1
        elif cmd == "V":
            out.append("V%.2f" % (dy + float(t) * s))
            i += 1
        else:
            raise ValueError(d)
    return "".join(out)


def shell_path():
    return " ".join(seg[0] + " ".join("%g,%g" % p for p in seg[1:]) for seg in SHELL)


def bezier(p0, p1, p2, p3, t):
    u = 1 - t
    return tuple(
        u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d
        for a, b, c, d in zip(p0, p1, p2, p3)
    )


def crown_points(steps=24):
    """The crown outline as a polyline, from the brow to the back of the neck."""
    pts = [SHELL[0][1]]
    for seg in SHELL[1 : CROWN + 1]:
        p0 = pts[-1]
        for i in range(1, steps + 1):
            pts.append(bezier(p0, seg[1], seg[2], seg[3], i / steps))
    return pts


def inward_normals(pts):
    normals = []
    for i, p in enumerate(pts):
        a = pts[max(i - 1, 0)]
        b = pts[min(i + 1, len(pts) - 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy)
        # Travelling up the front and over to the back, the inside lies to the left (y down).
        normals.append((dy / length, -dx / length))
    return normals


def band(pts, normals, inner, outer):
    """The region between two offsets (from the outline inwards) of the crown, as a path."""
    out = [(p[0] + n[0] * inner, p[1] + n[1] * inner) for p, n in zip(pts, normals)]
    back = [(p[0] + n[0] * outer, p[1] + n[1] * outer) for p, n in zip(pts, normals)]
    ring = out + back[::-1]
    return "M" + " L".join("%.2f,%.2f" % q for q in ring) + " Z"


def stripes(pattern, stripe, edge, shell):
    """Bands along the crown, as offsets from the outline (viewBox units)."""
    if pattern == "single":
        bands = [(0, 8, stripe)]
    elif pattern == "double":
        bands = [(0, 4.2, stripe), (7.2, 11.4, stripe)]
    elif pattern == "edged":
        bands = [(0, 10.5, edge), (0, 7, stripe)]
    elif pattern == "triple":
        bands = [(0, 3.2, edge), (5.2, 10.8, stripe), (12.8, 16, edge)]
    else:
        raise ValueError(pattern)
    pts = crown_points()
    normals = inward_normals(pts)
    return "\n    ".join(
        '<path fill="%s" d="%s"/>' % (c, band(pts, normals, a, b)) for a, b, c in bands
    )


def helmet(team, side, template):
    tid, text, shell, pattern, stripe, edge, mask, fill, outline = team
    cx = LOGO_CX if side == "away" else WIDTH - LOGO_CX
    path, width = letters(text, cx, LOGO_CY)
    values = {
        "shell": shell,
        "shell_dark": mix(shell, "#000000", 0.45),
        "rim": mix(shell, "#000000", 0.7),
        "ear": mix(shell, "#000000", 0.3) if luminance(shell) > 0.2 else mix(shell, "#ffffff", 0.25),
        "stripes": stripes(pattern, stripe, edge, shell),
        "mask": mask,
        "mask_edge": mix(mask, "#ffffff", 0.22) if luminance(mask) < 0.15 else mix(mask, "#000000", 0.55),
        "mirror": "" if side == "away" else ' transform="matrix(-1 0 0 1 %d 0)"' % WIDTH,
        "letters": path,
        "shell_path": shell_path(),
        "mask_path": MASK,
        "letter_fill": fill,
        "letter_outline": outline,
        "letter_width": "%.2f" % width,
        "letter_outline_width": "%.2f" % (width + 3.2),
    }
    svg = template
    for key, value in values.items():
        svg = svg.replace("{{%s}}" % key, value)
    assert "{{" not in svg, svg
    return svg


# ---- The other pictures --------------------------------------------------------------------

HEAD = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<!-- Written by make_images.py. -->\n'
    '<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
    'width="%g" height="%g" viewBox="0 0 %g %g">\n'
)

GOLD_STOPS = (
    '<stop offset="0" stop-color="#8a6508"/><stop offset="0.28" stop-color="#f2cd5c"/>'
    '<stop offset="0.45" stop-color="#fff4c0"/><stop offset="0.7" stop-color="#d9a520"/>'
    '<stop offset="1" stop-color="#8a6508"/>'
)


def svg(width, height, body):
    return HEAD % (width, height, width, height) + body.strip("\n") + "\n</svg>\n"


def star(cx, cy, outer, inner, points=5):
    pts = []
    for k in range(points * 2):
        r = outer if k % 2 == 0 else inner
        a = math.radians(-90 + k * 180 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return "M" + " L".join("%.2f,%.2f" % p for p in pts) + " Z"


def block_text(text, cx, cy, box_w, box_h, fill, outline, outline_extra, shadow=None, stroke=LETTER_STROKE):
    """Block letters with an outline (and a drop shadow when asked), as SVG elements."""
    path, width = letters(text, cx, cy, box_w, box_h, stroke)
    common = 'fill="none" stroke-linejoin="miter" stroke-miterlimit="2.5" stroke-linecap="square"'
    out = []
    if shadow:
        dx, dy, colour, opacity = shadow
        out.append(
            '<path %s stroke="%s" stroke-opacity="%g" stroke-width="%.2f" transform="translate(%g %g)" d="%s"/>'
            % (common, colour, opacity, width + outline_extra, dx, dy, path)
        )
    out.append('<path %s stroke="%s" stroke-width="%.2f" d="%s"/>' % (common, outline, width + outline_extra, path))
    out.append('<path %s stroke="%s" stroke-width="%.2f" d="%s"/>' % (common, fill, width, path))
    return "\n".join(out)


def football(cx, cy, length, angle, lace="#ffffff"):
    """A football of the given length, turned by angle degrees, centred on (cx, cy)."""
    h = length / 2
    w = length * 0.37  # control height; the ball's half thickness is 0.75 of it
    top = ((-h, 0), (-h * 0.3, -w), (h * 0.3, -w), (h, 0))

    def half_thickness(x):
        lo, hi = 0.0, 0.5
        for _ in range(40):
            mid = (lo + hi) / 2
            if bezier(*top, mid)[0] < x:
                lo = mid
            else:
                hi = mid
        return -bezier(*top, lo)[1]

    bands = []
    for x in (-h * 0.56, -h * 0.47, h * 0.47, h * 0.56):
        t = half_thickness(-abs(x)) - length * 0.012
        bands.append("M%.2f,%.2f Q%.2f,0 %.2f,%.2f" % (x, -t, x * 1.04, x, t))
    lace_y = -length * 0.03
    stitches = " ".join(
        "M%.2f,%.2f V%.2f" % (x, lace_y - length * 0.055, lace_y + length * 0.055)
        for x in [-h * 0.26 + i * h * 0.13 for i in range(5)]
    )
    return """
<g transform="translate(%(cx)g %(cy)g) rotate(%(angle)g)">
  <path fill="url(#leather)" stroke="#3b1d08" stroke-width="%(edge).2f" stroke-linejoin="round" d="M%(mh)g,0 C%(c1)g,%(mw)g %(c2)g,%(mw)g %(h)g,0 C%(c2)g,%(w)g %(c1)g,%(w)g %(mh)g,0 Z"/>
  <path fill="none" stroke="%(lace)s" stroke-width="%(band).2f" d="%(bands)s"/>
  <path fill="none" stroke="%(lace)s" stroke-width="%(lw).2f" stroke-linecap="round" d="M%(l0).2f,%(ly).2f H%(l1).2f %(stitches)s"/>
</g>""" % {
        "cx": cx, "cy": cy, "angle": angle, "h": h, "mh": -h, "w": w, "mw": -w,
        "c1": -h * 0.3, "c2": h * 0.3, "edge": length * 0.025,
        "lace": lace, "band": length * 0.035, "bands": " ".join(bands),
        "lw": length * 0.035, "l0": -h * 0.28, "l1": h * 0.28, "ly": lace_y,
        "stitches": stitches,
    }


LEATHER = (
    '<radialGradient id="leather" cx="0.4" cy="0.3" r="0.7">'
    '<stop offset="0" stop-color="#b8652a"/><stop offset="0.6" stop-color="#8a4316"/>'
    '<stop offset="1" stop-color="#5c2a0a"/></radialGradient>'
)


def padlock(open_shackle):
    """A brass padlock, shut or with the shackle lifted and swung open."""
    if open_shackle:
        shackle = "M42.5,31 V15 A10.5,10.5 0 0 0 21.5,15 V19"
    else:
        shackle = "M21.5,31 V21 A10.5,10.5 0 0 1 42.5,21 V31"
    return svg(64, 64, """
<defs>
  <linearGradient id="brass" x1="0" y1="0" x2="1" y2="1">
    <stop offset="0" stop-color="#ffe58a"/><stop offset="0.5" stop-color="#e0ad2a"/><stop offset="1" stop-color="#a8770c"/>
  </linearGradient>
</defs>
<path fill="none" stroke="#4d555e" stroke-width="8" stroke-linecap="round" d="%(s)s"/>
<path fill="none" stroke="#c3cad2" stroke-width="4.6" stroke-linecap="round" d="%(s)s"/>
<rect x="10" y="29" width="44" height="33" rx="6" fill="url(#brass)" stroke="#6e4f06" stroke-width="2.4"/>
<rect x="14" y="32.5" width="36" height="3" rx="1.5" fill="#fff3c0" fill-opacity="0.6"/>
<path fill="#3a2a05" d="M32,38.5 A5,5 0 0 1 35,47.5 L37,55.5 H27 L29,47.5 A5,5 0 0 1 32,38.5 Z"/>
""" % {"s": shackle})


def traffic_light():
    return svg(64, 64, """
<defs>
  <linearGradient id="housing" x1="0" y1="0" x2="1" y2="0">
    <stop offset="0" stop-color="#5a6068"/><stop offset="1" stop-color="#262a30"/>
  </linearGradient>
  <radialGradient id="go" cx="0.4" cy="0.35" r="0.65">
    <stop offset="0" stop-color="#d8ffc8"/><stop offset="0.35" stop-color="#4ee060"/><stop offset="1" stop-color="#0c8a24"/>
  </radialGradient>
</defs>
<rect x="17" y="1.5" width="30" height="61" rx="8" fill="url(#housing)" stroke="#15181c" stroke-width="2"/>
<circle cx="32" cy="13" r="7" fill="#5c2424" stroke="#1c1010" stroke-width="1.2"/>
<circle cx="32" cy="31" r="7" fill="#5e4e1c" stroke="#1c1808" stroke-width="1.2"/>
<circle cx="32" cy="50" r="11" fill="#4ee060" fill-opacity="0.25"/>
<circle cx="32" cy="50" r="8.5" fill="url(#go)" stroke="#0a4a14" stroke-width="1.2"/>
""")


def check_mark():
    tick = "M8,36 L25,53 L56,12"
    return svg(64, 64, """
<path fill="none" stroke="#15571f" stroke-width="15" stroke-linecap="round" stroke-linejoin="round" d="%(t)s"/>
<path fill="none" stroke="#34b348" stroke-width="9.5" stroke-linecap="round" stroke-linejoin="round" d="%(t)s"/>
<path fill="none" stroke="#a6f0a0" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round" stroke-opacity="0.8" d="M10,34 L25,49"/>
""" % {"t": tick})


def chequered_flag():
    """A waving chequered flag on a pole."""
    cols, rows = 5, 4
    x0, x1, y0, y1 = 14.0, 60.0, 5.0, 37.0

    def point(u, v):
        x = x0 + (x1 - x0) * u
        wave = 3.2 * math.sin(u * math.pi * 1.6)
        return (x, y0 + (y1 - y0) * v + wave)

    cells = []
    for c in range(cols):
        for r in range(rows):
            if (c + r) % 2:
                continue
            quad = []
            for i in range(5):
                quad.append(point((c + i / 4) / cols, r / rows))
            for i in range(5):
                quad.append(point((c + 1 - i / 4) / cols, (r + 1) / rows))
            cells.append("M" + " L".join("%.2f,%.2f" % q for q in quad) + " Z")
    outline = []
    for i in range(21):
        outline.append(point(i / 20, 0))
    for i in range(21):
        outline.append(point(1 - i / 20, 1))
    flag = "M" + " L".join("%.2f,%.2f" % q for q in outline) + " Z"
    return svg(64, 64, """
<path fill="none" stroke="#3a3f46" stroke-width="5" stroke-linecap="round" d="M11,4 V61"/>
<path fill="none" stroke="#9aa3ad" stroke-width="2" stroke-linecap="round" d="M10.5,5 V60"/>
<path fill="#ffffff" d="%(flag)s"/>
<path fill="#1c1c1e" d="%(cells)s"/>
<path fill="none" stroke="#1c1c1e" stroke-width="1.6" stroke-linejoin="round" d="%(flag)s"/>
<circle cx="11" cy="4" r="3.2" fill="#e0ad2a" stroke="#6e4f06" stroke-width="1"/>
""" % {"flag": flag, "cells": " ".join(cells)})


def medal():
    return svg(64, 64, """
<defs>
  <linearGradient id="gold" x1="0" y1="0" x2="1" y2="1">%(gold)s</linearGradient>
</defs>
<path fill="#1f45b8" stroke="#0c1c4a" stroke-width="1.2" stroke-linejoin="round" d="M13,1 H27 L39,29 L30,34 Z"/>
<path fill="#d42028" stroke="#6e0c10" stroke-width="1.2" stroke-linejoin="round" d="M51,1 H37 L25,29 L34,34 Z"/>
<circle cx="32" cy="44" r="18" fill="url(#gold)" stroke="#7a5806" stroke-width="2"/>
<circle cx="32" cy="44" r="13.5" fill="none" stroke="#8a6508" stroke-width="1.2" stroke-opacity="0.7"/>
<path fill="#fff4c0" stroke="#8a6508" stroke-width="1" stroke-linejoin="round" d="%(star)s"/>
""" % {"gold": GOLD_STOPS, "star": star(32, 44.5, 10, 4.2)})


def runner():
    """A figure running to the right, with speed lines behind it."""
    body = (
        "M34,19 L27,37 "  # torso
        "M33,22 L23,25 L17,19 "  # back arm
        "M33,22 L42,29 L49,23 "  # front arm
        "M27,37 L40,43 L38,57 L45,58 "  # front leg
        "M27,37 L21,48 L9,50"  # back leg
    )
    return svg(64, 64, """
<path fill="none" stroke="#9aa3ad" stroke-width="2.4" stroke-linecap="round" d="M3,22 H12 M1,31 H15 M4,40 H14"/>
<path fill="none" stroke="#0c1c4a" stroke-width="9.5" stroke-linecap="round" stroke-linejoin="round" d="%(b)s"/>
<path fill="none" stroke="#2f6fd6" stroke-width="6" stroke-linecap="round" stroke-linejoin="round" d="%(b)s"/>
<circle cx="39" cy="9.5" r="7" fill="#2f6fd6" stroke="#0c1c4a" stroke-width="1.8"/>
""" % {"b": body})


def arrow(pointing_right):
    d = "M2,11 H18 V3 L34,16.5 L18,30 V22 H2 Z"
    mirror = "" if pointing_right else ' transform="matrix(-1 0 0 1 36 0)"'
    return svg(36, 33, """
<g%(m)s>
<path fill="#c62828" stroke="#6e0c10" stroke-width="1.6" stroke-linejoin="round" d="%(d)s"/>
</g>
""" % {"d": d, "m": mirror})


def key():
    """A brass key lying across the picture, bow at the top left."""
    outline = (
        "M19,20 A12,12 0 1 1 19,44 A12,12 0 1 1 19,20 Z "
        "M19,27 A5,5 0 1 0 19,37 A5,5 0 1 0 19,27 Z"
    )
    blade = "M29,28.5 H60 V35.5 H57 V43 H51 V35.5 H48 V41 H43 V35.5 H29 Z"
    return svg(64, 64, """
<defs>
  <linearGradient id="brass" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#ffe58a"/><stop offset="0.5" stop-color="#e0ad2a"/><stop offset="1" stop-color="#a8770c"/>
  </linearGradient>
</defs>
<g transform="translate(32 32) scale(1.3) rotate(-35) translate(-33 -32)">
<path fill="url(#brass)" stroke="#6e4f06" stroke-width="2" stroke-linejoin="round" d="%(blade)s"/>
<path fill="url(#brass)" fill-rule="evenodd" stroke="#6e4f06" stroke-width="2" d="%(bow)s"/>
<rect x="30" y="30" width="26" height="2" fill="#fff3c0" fill-opacity="0.7"/>
</g>
""" % {"bow": outline, "blade": blade})


def field_lines(x0, x1, y0, y1, count, colour, opacity, width):
    step = (x1 - x0) / count
    return "".join(
        '<path stroke="%s" stroke-opacity="%g" stroke-width="%g" d="M%.2f,%g V%g"/>'
        % (colour, opacity, width, x0 + i * step, y0, y1)
        for i in range(1, count)
    )


def splash():
    """The title picture: a floodlit field, a football and the program's name. The window writes
    its version text on the dark band at the bottom."""
    w, h = 480, 300
    stripes = "".join(
        '<rect x="%d" y="0" width="40" height="%d" fill="#ffffff" fill-opacity="0.05"/>' % (x, h)
        for x in range(0, w, 80)
    )
    return svg(w, h, """
<defs>
  <linearGradient id="turf" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#2f8f3c"/><stop offset="0.75" stop-color="#1c6a2a"/><stop offset="1" stop-color="#0f4419"/>
  </linearGradient>
  <radialGradient id="flood" cx="0.5" cy="0" r="0.8">
    <stop offset="0" stop-color="#ffffff" stop-opacity="0.28"/><stop offset="1" stop-color="#ffffff" stop-opacity="0"/>
  </radialGradient>
  %(leather)s
</defs>
<rect width="%(w)d" height="%(h)d" fill="url(#turf)"/>
%(stripes)s
%(lines)s
<rect width="%(w)d" height="%(h)d" fill="url(#flood)"/>
<rect y="232" width="%(w)d" height="68" fill="#0b2a12" fill-opacity="0.72"/>
<path stroke="#ffffff" stroke-width="3" d="M0,232 H%(w)d"/>
%(ball)s
%(title)s
%(sub)s
""" % {
        "w": w, "h": h, "leather": LEATHER, "stripes": stripes,
        "lines": field_lines(0, w, 0, 232, 12, "#ffffff", 0.55, 2.5),
        "ball": football(418, 44, 84, -28),
        "title": block_text("GAV 96", 222, 128, 350, 104, "#ffffff", "#0b2a12", 6, (5, 6, "#000000", 0.35), 1.9),
        "sub": block_text("FOOTBALL POOL", 222, 205, 250, 24, "#f2cd5c", "#0b2a12", 3, None, 1.7),
    })


def about():
    """A round badge: the field with a football on it."""
    return svg(120, 120, """
<defs>
  <linearGradient id="turf" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#36a046"/><stop offset="1" stop-color="#17561f"/>
  </linearGradient>
  <linearGradient id="gold" x1="0" y1="0" x2="1" y2="1">%(gold)s</linearGradient>
  %(leather)s
</defs>
<circle cx="60" cy="60" r="57" fill="url(#gold)" stroke="#6e4f06" stroke-width="2"/>
<circle cx="60" cy="60" r="48" fill="url(#turf)" stroke="#6e4f06" stroke-width="1.5"/>
<path fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="2" d="M12,40 H108 M12,60 H108 M12,80 H108"/>
%(ball)s
""" % {"gold": GOLD_STOPS, "leather": LEATHER, "ball": football(60, 60, 78, -30)})


def app_icon():
    return svg(64, 64, """
<defs>
  <linearGradient id="turf" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#3cae4c"/><stop offset="1" stop-color="#16541e"/>
  </linearGradient>
  %(leather)s
</defs>
<rect x="1" y="1" width="62" height="62" rx="12" fill="url(#turf)" stroke="#0b2a12" stroke-width="2"/>
<path fill="none" stroke="#ffffff" stroke-opacity="0.7" stroke-width="2" d="M16,2 V62 M32,2 V62 M48,2 V62"/>
%(ball)s
""" % {"leather": LEATHER, "ball": football(32, 32, 56, -35)})


def winner():
    """The yearly winner's trophy: a gold cup on a wooden plinth, tall as its window shows it."""
    w, h = 282, 391
    sparkles = "".join(
        '<path fill="#ffffff" fill-opacity="0.9" d="%s"/>' % star(x, y, r, r * 0.3, 4)
        for x, y, r in ((46, 52, 9), (238, 38, 7), (226, 170, 6), (52, 196, 5), (250, 110, 4))
    )
    return svg(w, h, """
<defs>
  <radialGradient id="glow" cx="0.5" cy="0.38" r="0.65">
    <stop offset="0" stop-color="#fffbe8"/><stop offset="0.6" stop-color="#f4e2a8"/><stop offset="1" stop-color="#d8b868"/>
  </radialGradient>
  <linearGradient id="gold" x1="0" y1="0" x2="1" y2="0">%(gold)s</linearGradient>
  <linearGradient id="wood" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#7a4a22"/><stop offset="1" stop-color="#3e220c"/>
  </linearGradient>
</defs>
<rect width="%(w)d" height="%(h)d" rx="10" fill="url(#glow)"/>
%(sparkles)s
<path fill="none" stroke="#7a5806" stroke-width="15" stroke-linecap="round" d="M74,78 C26,78 24,150 92,160 M208,78 C256,78 258,150 190,160"/>
<path fill="none" stroke="url(#gold)" stroke-width="9" stroke-linecap="round" d="M74,78 C26,78 24,150 92,160 M208,78 C256,78 258,150 190,160"/>
<path fill="url(#gold)" stroke="#7a5806" stroke-width="2.5" d="M62,56 H220 C220,150 190,198 141,206 C92,198 62,150 62,56 Z"/>
<ellipse cx="141" cy="56" rx="79" ry="11" fill="#a87a0c" stroke="#7a5806" stroke-width="2.5"/>
<path fill="%(star_fill)s" stroke="#7a5806" stroke-width="1.5" stroke-linejoin="round" d="%(star)s"/>
<path fill="url(#gold)" stroke="#7a5806" stroke-width="2.5" d="M128,204 H154 L150,232 C164,236 168,246 168,252 H114 C114,246 118,236 132,232 Z"/>
<path fill="url(#gold)" stroke="#7a5806" stroke-width="2.5" d="M100,252 H182 L196,290 H86 Z"/>
<rect x="66" y="290" width="150" height="70" rx="4" fill="url(#wood)" stroke="#2a1606" stroke-width="2.5"/>
<rect x="94" y="306" width="94" height="38" rx="3" fill="url(#gold)" stroke="#7a5806" stroke-width="2"/>
%(one)s
""" % {
        "w": w, "h": h, "gold": GOLD_STOPS, "sparkles": sparkles,
        "star": star(141, 118, 34, 14), "star_fill": "#fff4c0",
        "one": block_text("1", 141, 325, 30, 26, "#7a5806", "#fff4c0", 1.0),
    })


def congratulations():
    """A red ribbon banner saying congratulations, with confetti."""
    w, h = 846, 219
    colours = ["#d42028", "#1f45b8", "#f4c430", "#1f9a3a", "#f2781a", "#8e6cd0"]
    confetti = []
    seed = 7
    for i in range(46):
        seed = (seed * 1103515245 + 12345) % (1 << 31)
        x = seed % w
        seed = (seed * 1103515245 + 12345) % (1 << 31)
        y = seed % h
        if 24 < y < 190 and 70 < x < 776:
            continue  # keep the banner clear
        seed = (seed * 1103515245 + 12345) % (1 << 31)
        angle = seed % 180
        c = colours[i % len(colours)]
        if i % 3:
            confetti.append('<rect x="%d" y="%d" width="12" height="6" fill="%s" transform="rotate(%d %d %d)"/>' % (x - 6, y - 3, c, angle, x, y))
        else:
            confetti.append('<circle cx="%d" cy="%d" r="4.5" fill="%s"/>' % (x, y, c))
    return svg(w, h, """
<defs>
  <linearGradient id="ribbon" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#e8453c"/><stop offset="0.55" stop-color="#c62828"/><stop offset="1" stop-color="#8e1515"/>
  </linearGradient>
</defs>
%(confetti)s
<path fill="#8e1515" stroke="#4a0808" stroke-width="2.5" stroke-linejoin="round" d="M4,64 H110 V190 H4 L40,127 Z"/>
<path fill="#8e1515" stroke="#4a0808" stroke-width="2.5" stroke-linejoin="round" d="M842,64 H736 V190 H842 L806,127 Z"/>
<path fill="#5a0a0a" d="M80,170 L110,190 V170 Z M766,170 L736,190 V170 Z"/>
<rect x="80" y="32" width="686" height="138" rx="6" fill="url(#ribbon)" stroke="#4a0808" stroke-width="2.5"/>
<path fill="none" stroke="#f4c430" stroke-width="4" d="M86,46 H760 M86,156 H760"/>
%(text)s
""" % {
        "confetti": "\n".join(confetti),
        "text": block_text("CONGRATULATIONS!", 423, 101, 630, 76, "#ffffff", "#4a0808", 4.5, (3, 4, "#000000", 0.3), 1.7),
    })


PICTURES = {
    "open": traffic_light,
    "lock": lambda: padlock(False),
    "unlock": lambda: padlock(True),
    "check": check_mark,
    "closed": chequered_flag,
    "medal": medal,
    "runner": runner,
    "arrow_right": lambda: arrow(True),
    "arrow_left": lambda: arrow(False),
    "key": key,
    "splash": splash,
    "about": about,
    "winner": winner,
    "congrats": congratulations,
    "app": app_icon,
}


def main():
    with open(os.path.join(HERE, "helmet_template.svg")) as f:
        template = f.read()
    names = []
    for team in TEAMS:
        for side in ("away", "home"):
            name = "helmet_%s_%02d.svg" % (side, team[0])
            with open(os.path.join(HERE, name), "w") as f:
                f.write(helmet(team, side, template))
            names.append(name)
    for name, draw in PICTURES.items():
        with open(os.path.join(HERE, name + ".svg"), "w") as f:
            f.write(draw())
        names.append(name + ".svg")
    with open(os.path.join(HERE, "images.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/images">\n')
        for name in sorted(names):
            f.write("    <file>%s</file>\n" % name)
        f.write("  </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()

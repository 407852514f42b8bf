#!/usr/bin/env python3
"""Writes the drawings of the product's default skin (Resources/Trellion/Skins/images):
knob film strips, two-state switches and the meter bars, as SVG files that the
skin rasterizes at its scale; and the knob of the generic editor's skin
(Skins/Generic/images), which reads files of its own folder only. Run it again
after changing a colour or a size."""
import math
import os
import sys

SKINS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "Trellion", "Skins")
OUT = os.path.join(SKINS, "images")
GENERIC_OUT = os.path.join(SKINS, "Generic", "images")
FRAMES = 49


def write(name, width, height, body, folder=OUT):
    with open(os.path.join(folder, name), "w") as out:
        out.write(f"<svg xmlns='http://www.w3.org/2000/svg' width='{width}' height='{height}' "
                  f"viewBox='0 0 {width} {height}'>\n{body}</svg>\n")


def arc(cx, cy, r, start, end):
    """An SVG arc path from angle start to end (degrees, clockwise from 12 o'clock)."""
    def point(angle):
        rad = math.radians(angle - 90)
        return cx + r * math.cos(rad), cy + r * math.sin(rad)
    x0, y0 = point(start)
    x1, y1 = point(end)
    large = 1 if end - start > 180 else 0
    return f"M{x0:.2f},{y0:.2f} A{r:.2f},{r:.2f} 0 {large} 1 {x1:.2f},{y1:.2f}"


def knob(name, size, accent, bipolar=False, folder=OUT):
    """A strip of FRAMES faces, one above the other: a ring lit from its start
    (or, bipolar, from its top) to the value, and a pointer."""
    body = ""
    r = size / 2 - 3
    for frame in range(FRAMES):
        t = frame / (FRAMES - 1)
        cx, cy = size / 2, frame * size + size / 2
        angle = -135 + 270 * t
        body += f"<circle cx='{cx}' cy='{cy}' r='{r - 3:.2f}' fill='#2e3440' stroke='#161a20' stroke-width='1'/>\n"
        body += (f"<path d='{arc(cx, cy, r, -135, 135)}' fill='none' stroke='#3b4252' "
                 f"stroke-width='3' stroke-linecap='round'/>\n")
        start, end = (min(0, angle), max(0, angle)) if bipolar else (-135, angle)
        if end - start > 0.5:
            body += (f"<path d='{arc(cx, cy, r, start, end)}' fill='none' stroke='{accent}' "
                     f"stroke-width='3' stroke-linecap='round'/>\n")
        rad = math.radians(angle - 90)
        x1, y1 = cx + (r - 5) * math.cos(rad), cy + (r - 5) * math.sin(rad)
        x0, y0 = cx + (r - 11) * math.cos(rad) * 0.3, cy + (r - 11) * math.sin(rad) * 0.3
        body += (f"<line x1='{x0:.2f}' y1='{y0:.2f}' x2='{x1:.2f}' y2='{y1:.2f}' stroke='#eceff4' "
                 f"stroke-width='2' stroke-linecap='round'/>\n")
    write(name, size, size * FRAMES, body, folder)


def icon(kind, cx, cy, colour):
    """The symbol of a switch, as shapes (the skin's SVG rasterizer draws no text)."""
    stroke = f"fill='none' stroke='{colour}' stroke-width='1.6' stroke-linecap='round'"
    if kind == "power":
        return (f"<path d='{arc(cx, cy, 5, 35, 325)}' {stroke}/>\n"
                f"<line x1='{cx}' y1='{cy - 6.5}' x2='{cx}' y2='{cy - 1}' {stroke}/>\n")
    if kind == "solo":
        # Headphones: the band and two ear pads.
        return (f"<path d='M{cx - 5},{cy + 2} A5,5 0 0 1 {cx + 5},{cy + 2}' {stroke}/>\n"
                f"<rect x='{cx - 6.5}' y='{cy + 1}' width='3' height='5' rx='1' fill='{colour}'/>\n"
                f"<rect x='{cx + 3.5}' y='{cy + 1}' width='3' height='5' rx='1' fill='{colour}'/>\n")
    if kind == "phase":
        return (f"<circle cx='{cx}' cy='{cy}' r='4.5' {stroke}/>\n"
                f"<line x1='{cx - 5.5}' y1='{cy + 5.5}' x2='{cx + 5.5}' y2='{cy - 5.5}' {stroke}/>\n")
    return ""


def switch(name, width, height, kind, on_colour, off_colour="#3b4252", off_text="#8a93a5", on_text="#1c1f26"):
    """Two frames, off above on: a rounded key with its symbol."""
    body = ""
    for frame, (fill, text) in enumerate([(off_colour, off_text), (on_colour, on_text)]):
        y = frame * height
        body += (f"<rect x='1' y='{y + 1}' width='{width - 2}' height='{height - 2}' rx='4' fill='{fill}' "
                 f"stroke='#161a20' stroke-width='1'/>\n")
        body += icon(kind, width / 2, y + height / 2, text)
    write(name, width, height * 2, body)


def meter(width, height):
    """The dark track and the lit bar of a vertical level meter."""
    write("meter.svg", width, height,
          f"<rect width='{width}' height='{height}' rx='2' fill='#161a20'/>\n")
    write("meter_selected.svg", width, height,
          "<defs><linearGradient id='g' x1='0' y1='1' x2='0' y2='0'>"
          "<stop offset='0' stop-color='#3fbf7f'/><stop offset='0.7' stop-color='#a3d14a'/>"
          "<stop offset='0.88' stop-color='#e8c547'/><stop offset='1' stop-color='#e5534b'/>"
          "</linearGradient></defs>\n"
          f"<rect width='{width}' height='{height}' rx='2' fill='url(#g)'/>\n")


def panel(name, width, height, fill, stroke):
    """A rounded panel: the background of a cell or of a key."""
    write(name, width, height,
          f"<rect x='0.5' y='0.5' width='{width - 1}' height='{height - 1}' rx='5' fill='{fill}' stroke='{stroke}'/>\n")


def veil(name, width, height, fill, opacity):
    """A translucent cover in the background's colour: it dims what lies under it."""
    write(name, width, height,
          f"<rect width='{width}' height='{height}' rx='5' fill='{fill}' fill-opacity='{opacity}'/>\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    knob("knob_large.svg", 44, "#4fc3c8", bipolar=True)
    knob("knob_mix.svg", 44, "#b48ead")
    knob("knob_small.svg", 28, "#4fc3c8", bipolar=True)
    knob("knob_macro.svg", 34, "#ebcb8b")
    switch("power.svg", 22, 20, "power", "#5ccf7a")
    switch("solo.svg", 22, 20, "solo", "#ebcb8b")
    switch("phase.svg", 22, 20, "phase", "#b48ead")
    switch("bypass.svg", 16, 16, "", "#e8a33d", off_colour="#4c566a")
    meter(10, 268)
    panel("cell.svg", 100, 28, "#2b303b", "#3b4252")
    panel("button.svg", 78, 24, "#3b4252", "#4c566a")
    veil("cell_unused.svg", 100, 28, "#1c1f26", 0.7)
    os.makedirs(GENERIC_OUT, exist_ok=True)
    knob("knob.svg", 36, "#4fc3c8", folder=GENERIC_OUT)
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Pixel checks of a screenshot (raw 8-bit RGB) of the graphics screen.

  shot_check.py picture SHOT WIDTH HEIGHT        the picture of graph_display_driver
  shot_check.py box SHOT WIDTH HEIGHT            that picture with a message box over it
  shot_check.py plot SHOT WIDTH HEIGHT           a plot of karvo24 after a fit
  shot_check.py sametext SHOT1 SHOT2 WIDTH HEIGHT  rows 2 to 25 of the text screen
  shot_check.py bmp FILE                         a picture file of such a plot

Colours are the adapter's standard ones as the terminal shows them (a sixel
colour register holds percentages, so a channel may be a few steps off).
Prints every check that fails and exits 1 then.
"""
import sys

GREY = (170, 170, 170)
BLUE = (0, 0, 170)
LIGHT_BLUE = (85, 85, 255)
LIGHT_GREEN = (85, 255, 85)
LIGHT_RED = (255, 85, 85)
YELLOW = (255, 255, 85)
MAGENTA = (170, 0, 170)


def load(path, width, height):
    data = open(path, "rb").read()
    if len(data) != 3 * width * height:
        sys.exit("%s: %d bytes, expected %d" % (path, len(data), 3 * width * height))

    def rgb(x, y):
        i = 3 * (y * width + x)
        return tuple(data[i:i + 3])

    return rgb


def near(c, ref, tol=6):
    return all(abs(a - b) <= tol for a, b in zip(c, ref))


def origin(rgb, width, height, colour):
    """The top-left corner of the region of the colour (first row, then column)."""
    for y in range(height):
        for x in range(width):
            if near(rgb(x, y), colour):
                return x, y
    return None


def check_picture(rgb, width, height):
    o = origin(rgb, width, height, GREY)
    if o is None:
        return ["no light grey picture on the screen"]
    ox, oy = o
    failures = []

    def expect(x, y, colour, what):
        got = rgb(ox + x, oy + y)
        if not near(got, colour):
            failures.append("%s at (%d, %d): %s, expected %s" % (what, x, y, got, colour))

    expect(110, 100, LIGHT_RED, "light red block")
    expect(250, 100, BLUE, "blue block")
    expect(390, 100, LIGHT_BLUE, "light blue block")
    expect(530, 100, LIGHT_GREEN, "light green block")
    expect(110, 240, YELLOW, "yellow block")
    expect(300, 200, GREY, "background")
    expect(20, 240, LIGHT_RED, "left side of the frame")
    expect(619, 240, LIGHT_RED, "right side of the frame")
    expect(300, 459, LIGHT_RED, "bottom of the frame")
    expect(40, 300, BLUE, "y axis")
    expect(300, 420, BLUE, "x axis")
    expect(639, 240, GREY, "right edge of the picture")
    # Pixel for pixel on a 10 x 20 font: the 100 pixels of a block, and the
    # picture ends after column 639.
    run = sum(1 for x in range(40, 200) if near(rgb(ox + x, oy + 100), LIGHT_RED))
    if run != 100:
        failures.append("the light red block is %d pixels wide, expected 100" % run)
    if near(rgb(ox + 640, oy + 240), GREY):
        failures.append("the picture is wider than 640 pixels")
    # The sine curve in light blue between the axes.
    curve = sum(1 for y in range(250, 400) for x in range(60, 580, 20) if near(rgb(ox + x, oy + y), LIGHT_BLUE))
    if curve < 20:
        failures.append("only %d pixels of the light blue curve" % curve)
    return failures


def check_box(rgb, width, height):
    """A message box over the picture: its yellow frame on row 239, blue
    inside on row 240, at the middle column."""
    o = origin(rgb, width, height, GREY)
    if o is None:
        return ["no light grey picture on the screen"]
    ox, oy = o
    failures = []
    if not near(rgb(ox + 320, oy + 239), YELLOW):
        failures.append("no yellow frame at (320, 239): %s" % (rgb(ox + 320, oy + 239),))
    if not near(rgb(ox + 320, oy + 240), BLUE):
        failures.append("no blue box at (320, 240): %s" % (rgb(ox + 320, oy + 240),))
    return failures


def check_plot(rgb, width, height):
    """After a fit in the default settings: the frame, the axes and the
    curves of the graph, each in its colour, inside the grey background."""
    o = origin(rgb, width, height, GREY)
    if o is None:
        return ["no light grey graph on the screen"]
    ox, oy = o
    failures = []

    def count(colour, x1, y1, x2, y2):
        return sum(1 for y in range(oy + y1, oy + y2) for x in range(ox + x1, ox + x2) if near(rgb(x, y), colour))

    # The picture is 640 x 480; the frame runs around the plot box in light
    # red, the axes in blue along its left and bottom sides, the curve in
    # light blue inside it, the measured points in magenta.
    if count(LIGHT_RED, 0, 0, 640, 480) < 1500:
        failures.append("too little light red: no frame")
    if count(BLUE, 0, 0, 640, 480) < 600:
        failures.append("too little blue: no axes")
    if count(LIGHT_BLUE, 60, 20, 620, 440) < 100:
        failures.append("too little light blue: no curve")
    if count(MAGENTA, 60, 20, 620, 440) < 9:
        failures.append("no magenta markers of the measuring points")
    if near(rgb(ox + 640, oy + 240), GREY):
        failures.append("the graph is wider than 640 pixels")
    return failures


# The text cells of xterm's 10 x 20 font start 3 pixels in (border and
# internal border).
TEXT_LEFT, TEXT_TOP, CELL_W, CELL_H = 3, 3, 10, 20


def check_same_text(before, after, width):
    """The output window (rows 2 to 25) shows the same pixels in both."""
    failures = []
    for y in range(TEXT_TOP + CELL_H, TEXT_TOP + 25 * CELL_H):
        for x in range(TEXT_LEFT, TEXT_LEFT + 80 * CELL_W):
            if before(x, y) != after(x, y):
                row = (y - TEXT_TOP) // CELL_H + 1
                return ["text row %d differs at pixel (%d, %d)" % (row, x, y)]
    return failures


def check_bmp(path):
    """The picture file of a plot after a fit: 153718 bytes, the frame
    (colour 12), the axes (1), the curve (9) and the markers (5) in it, the
    background (0) around them."""
    data = open(path, "rb").read()
    if len(data) != 153718 or data[:2] != b"BM":
        return ["%s: %d bytes, not a 640 x 480 picture file" % (path, len(data))]
    counts = [0] * 16
    for b in data[118:]:
        counts[b >> 4] += 1
        counts[b & 15] += 1
    failures = []
    for colour, least, what in ((12, 1500, "frame"), (1, 600, "axes"), (9, 100, "curve"),
                                (5, 9, "markers"), (0, 100000, "background")):
        if counts[colour] < least:
            failures.append("%d pixels of colour %d (%s), expected at least %d" % (counts[colour], colour, what, least))
    return failures


def main():
    what = sys.argv[1]
    if what == "bmp":
        failures = check_bmp(sys.argv[2])
    elif what == "sametext":
        width, height = int(sys.argv[4]), int(sys.argv[5])
        failures = check_same_text(load(sys.argv[2], width, height), load(sys.argv[3], width, height), width)
    else:
        path, width, height = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
        rgb = load(path, width, height)
        failures = {"picture": check_picture, "box": check_box, "plot": check_plot}[what](rgb, width, height)
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


main()

"""Pixel checks of a screenshot (raw 8-bit RGB) of the graphics screen.

  shot_check.py picture SHOT WIDTH HEIGHT        the picture of graph_display_driver
  shot_check.py box SHOT WIDTH HEIGHT            that picture with a message box over it
  shot_check.py plot SHOT WIDTH HEIGHT           a plot of karvo24 after a fit
  shot_check.py sametext SHOT1 SHOT2 WIDTH HEIGHT  rows 2 to 25 of the text screen
  shot_check.py bmp FILE                         a picture file of such a plot
  shot_check.py shotbmp SHOT FILE WIDTH HEIGHT   the screen showing that file

Colours are the adapter's standard ones as the terminal shows them: the
program draws sixels with a fixed palette of 240 colours, whose entries lie
within 10 of the standard ones in each channel, and a sixel colour register
holds percentages, so a channel may be up to 12 steps off.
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


def near(c, ref, tol=12):
    return all(abs(a - b) <= tol for a, b in zip(c, ref))


def origin(rgb, width, height, colour):
    """The top-left corner of the region of the colour (first row, then column)."""
    for y in range(height):
        for x in range(width):
            if near(rgb(x, y), colour):
                return x, y
    return None


class Picture:
    """The 640 x 480 picture on the screen from its top-left pixel (ox, oy);
    expect() notes a pixel that is not in the colour wanted."""

    def __init__(self, rgb, ox, oy):
        self.rgb, self.ox, self.oy = rgb, ox, oy
        self.failures = []

    def at(self, x, y):
        return self.rgb(self.ox + x, self.oy + y)

    def expect(self, x, y, colour, what):
        got = self.at(x, y)
        if not near(got, colour):
            self.failures.append("%s at (%d, %d): %s, expected %s" % (what, x, y, got, colour))

    def count(self, colour, x1, y1, x2, y2):
        return sum(1 for y in range(y1, y2) for x in range(x1, x2) if near(self.at(x, y), colour))


def find_picture(rgb, width, height):
    """The picture whose first light-grey pixel is its top-left corner, or
    None."""
    o = origin(rgb, width, height, GREY)
    return None if o is None else Picture(rgb, *o)


def check_picture(rgb, width, height):
    pic = find_picture(rgb, width, height)
    if pic is None:
        return ["no light grey picture on the screen"]
    expect, failures = pic.expect, pic.failures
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
    run = pic.count(LIGHT_RED, 40, 100, 200, 101)
    if run != 100:
        failures.append("the light red block is %d pixels wide, expected 100" % run)
    if near(pic.at(640, 240), GREY):
        failures.append("the picture is wider than 640 pixels")
    # The sine curve in light blue between the axes.
    curve = sum(1 for y in range(250, 400) for x in range(60, 580, 20) if near(pic.at(x, y), LIGHT_BLUE))
    if curve < 20:
        failures.append("only %d pixels of the light blue curve" % curve)
    return failures


def check_box(rgb, width, height):
    """A message box over the picture: its yellow frame on row 239, blue
    inside on row 240, at the middle column."""
    pic = find_picture(rgb, width, height)
    if pic is None:
        return ["no light grey picture on the screen"]
    pic.expect(320, 239, YELLOW, "yellow frame of the box")
    pic.expect(320, 240, BLUE, "blue inside of the box")
    return pic.failures


def check_plot(rgb, width, height):
    """York's line after its fit in the default settings, in the layout
    derived in tests/scenarios/plot_picture_through_the_bar_test.cpp: the
    light-red frame from column 6 to 637 and row 0 to 479, the blue axes on
    row 459 (columns 81 to 612) and column 81 (rows 10 to 459), the light-blue
    curve of the line y = 5.47991 - 0.480533 x from (81, 105.8) to (612,
    447.4), the magenta markers of the measuring points, all on the grey
    background of a picture 640 pixels wide."""
    pic = find_picture(rgb, width, height)
    if pic is None:
        return ["no light grey graph on the screen"]
    expect, count, failures = pic.expect, pic.count, pic.failures
    for x, y in ((6, 240), (637, 240), (320, 0), (320, 479)):
        expect(x, y, LIGHT_RED, "frame")
    expect(5, 240, GREY, "background left of the frame")
    for x, y in ((300, 459), (81, 300), (606, 457), (79, 15)):
        expect(x, y, BLUE, "axis")
    # The curve: in every 20th column of the box, a light-blue pixel within a
    # row of the line (the markers of the adjusted points lie over it in a few).
    rows = 0
    for x in range(100, 600, 20):
        row = 10 + 449 / 6 * (7 - (5.47991 - 0.480533 * ((x - 81) * 9.5 / 531 - 0.5)))
        if any(near(pic.at(x, y), LIGHT_BLUE) for y in range(int(row) - 1, int(row) + 3)):
            rows += 1
    if rows < 22:
        failures.append("the light-blue curve is on the line in only %d of 25 columns" % rows)
    if count(MAGENTA, 60, 20, 620, 440) < 9 * 8:
        failures.append("no magenta markers of the measuring points")
    if near(pic.at(640, 240), GREY):
        failures.append("the graph is wider than 640 pixels")
    return failures


# The screen's colours by pixel value: the adapter's standard ones, value 0
# (the background) light grey.
SCREEN = [GREY, BLUE, (0, 170, 0), (0, 170, 170), (170, 0, 0), MAGENTA, (170, 85, 0), GREY, (85, 85, 85),
          LIGHT_BLUE, LIGHT_GREEN, (85, 255, 255), LIGHT_RED, (255, 85, 255), YELLOW, (255, 255, 255)]


def check_shot_bmp(rgb, width, height, path):
    """The graph on the screen is the picture file pixel for pixel, each in
    the colour the screen shows its value in."""
    data = open(path, "rb").read()
    o = origin(rgb, width, height, GREY)
    if o is None:
        return ["no light grey graph on the screen"]
    ox, oy = o
    wrong = []
    for y in range(480):
        row = data[118 + (479 - y) * 320:118 + (480 - y) * 320]
        for x in range(640):
            value = row[x // 2] >> 4 if x % 2 == 0 else row[x // 2] & 15
            if not near(rgb(ox + x, oy + y), SCREEN[value]):
                wrong.append((x, y, value, rgb(ox + x, oy + y)))
    if wrong:
        x, y, value, got = wrong[0]
        return ["%d pixels differ from the picture file, the first at (%d, %d): %s for value %d"
                % (len(wrong), x, y, got, value)]
    return []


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
    elif what == "shotbmp":
        width, height = int(sys.argv[4]), int(sys.argv[5])
        failures = check_shot_bmp(load(sys.argv[2], width, height), width, height, sys.argv[3])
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

"""Colour checks of a graph drawn in block symbols: a tmux pane captured with
its escape sequences (capture-pane -e).

  pane_check.py york FILE     the default plot of York's line after its fit
  pane_check.py york80 FILE   the same in a pane of 80 x 25 (cells of about
                              9.6 x 19.2 picture pixels)

A cell of 8 x 16 picture pixels shows what it covers in two colours (a
symbol's foreground and its background, each direct or a 256-colour entry),
so a one-pixel line tints its cells. A cell is named by the hue it shows:
that of its foreground when it holds a symbol of some hue, else that of its
background: grey (none), red, blue, green, magenta, yellow or mixed. Prints
every check that fails and exits 1 then.
"""
import re
import sys

GREY_RGB = (170, 170, 170)
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def palette256(n):
    """The RGB of a 256-colour entry."""
    if n < 16:
        base = [(0, 0, 0), (170, 0, 0), (0, 170, 0), (170, 85, 0), (0, 0, 170), (170, 0, 170), (0, 170, 170),
                (170, 170, 170), (85, 85, 85), (255, 85, 85), (85, 255, 85), (255, 255, 85), (85, 85, 255),
                (255, 85, 255), (85, 255, 255), (255, 255, 255)]
        return base[n]
    if n < 232:
        n -= 16
        levels = [0, 95, 135, 175, 215, 255]
        return levels[n // 36], levels[n // 6 % 6], levels[n % 6]
    v = 8 + 10 * (n - 232)
    return v, v, v


def hue(c):
    r, g, b = c
    if max(c) - min(c) < 25:
        return "grey"
    if r - max(g, b) >= 30:
        return "red"
    if b - max(r, g) >= 30:
        return "blue"
    if g - max(r, b) >= 30:
        return "green"
    if r - g >= 30 and b - g >= 30:
        return "magenta"
    if r - b >= 30 and g - b >= 30:
        return "yellow"
    return "mixed"


def cells(path):
    """The pane as rows of hue names, one a cell."""
    rows = []
    for line in open(path, encoding="utf-8").read().split("\n"):
        fg = bg = GREY_RGB
        row = []
        i = 0
        while i < len(line):
            m = SGR.match(line, i)
            if m:
                ps = [int(x) if x else 0 for x in m.group(1).split(";")]
                j = 0
                while j < len(ps):
                    if ps[j] in (38, 48) and j + 1 < len(ps) and ps[j + 1] in (2, 5):
                        kind, direct = ps[j], ps[j + 1] == 2
                        colour = tuple(ps[j + 2:j + 5]) if direct else palette256(ps[j + 2])
                        j += 5 if direct else 3
                        if kind == 38:
                            fg = colour
                        else:
                            bg = colour
                    elif ps[j] in (0, 39, 49):
                        if ps[j] in (0, 39):
                            fg = GREY_RGB
                        if ps[j] in (0, 49):
                            bg = GREY_RGB
                        j += 1
                    else:
                        j += 1
                i = m.end()
                continue
            front, back = hue(fg) if line[i] != " " else "grey", hue(bg)
            row.append(front if front != "grey" else back)
            i += 1
        rows.append(row)
    while rows and not rows[-1]:
        rows.pop()
    return rows


def check_york(rows):
    """York's line after its fit in the default settings (the layout derived in
    tests/scenarios/plot_picture_through_the_bar_test.cpp): the light-red frame
    from column 6 to 637 and row 0 to 479, the blue y axis on column 81 and the
    x axis with its numbers from row 459 down, and inside the box the light-red
    rectangles, the light-green ellipses, the green markers and the yellow
    connections. On 30 rows of the pane a cell holds 8 x 16 pixels."""
    failures = []
    if len(rows) != 30:
        return ["%d rows, expected 30" % len(rows)]

    def at(col, row):
        return rows[row][col] if col < len(rows[row]) else "none"

    def count(colour, cols, rws):
        return sum(1 for r in rws for c in cols if at(c, r) == colour)

    if count("red", range(80), [0]) < 60:
        failures.append("no light-red frame along the top row")
    if count("red", [0], range(30)) < 28:
        failures.append("no light-red frame down the left column")
    if count("blue", [10], range(1, 28)) < 25:
        failures.append("no blue y axis down column 10 (pixel column 81)")
    if count("blue", range(12, 80), [28, 29]) < 20:
        failures.append("no blue x axis numbers on rows 28 and 29 (pixel rows from 459)")
    inside = (range(12, 78), range(1, 28))
    for colour, least in (("red", 10), ("green", 3), ("yellow", 1)):
        n = count(colour, *inside)
        if n < least:
            failures.append("%d %s cells inside the box, expected at least %d" % (n, colour, least))
    return failures


def check_york80(rows):
    """York's line after its fit on 25 rows of 80 cells: the 4:3 picture is
    67 cells wide, a cell 640 / 67 x 480 / 25 pixels. Along the fitted line
    (York 1966: a = 5.4799, b = -0.4805, in the layout of check_york: x -0.5
    .. 9 over pixel columns 81 .. 612, y 1 .. 7 over rows 459 .. 10) most
    columns of cells (at least 60 %; where the figures of the points lie
    over the line they win) have a cell of the curve's light blue on the
    line's row or next to it. (A line one pixel wide tints hardly any.)"""
    if len(rows) != 25:
        return ["%d rows, expected 25" % len(rows)]
    cell_w, cell_h = 640 / 67, 480 / 25
    columns = {}
    steps = 2000
    for i in range(steps + 1):
        x = 0.2 + 8.0 * i / steps  # clear of the axis and of the box's right edge
        y = 5.4799 - 0.4805 * x
        px = 81 + 531 / 9.5 * (x + 0.5)
        py = 10 + 449 / 6 * (7 - y)
        columns.setdefault(int(px // cell_w), set()).add(int(py // cell_h))
    shown = 0
    for col, line_rows in sorted(columns.items()):
        near = {r + d for r in line_rows for d in (-1, 0, 1) if 0 <= r + d < 25}
        if any(col < len(rows[r]) and rows[r][col] == "blue" for r in near):
            shown += 1
    if shown < 0.6 * len(columns):
        return ["the fitted line shows in %d of %d columns of cells, expected at least 60 %%" % (shown, len(columns))]
    return []


def main():
    failures = {"york": check_york, "york80": check_york80}[sys.argv[1]](cells(sys.argv[2]))
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


main()

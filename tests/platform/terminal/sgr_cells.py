"""Colour checks of the text screen in a tmux pane captured with its escape
sequences (capture-pane -e, one capture of the whole pane: tmux carries the
attributes from line to line).

  sgr_cells.py FILE DEPTH CHECK...

DEPTH is how the terminal shows colours: 256, 16, 8, or none. A CHECK is
TEXT@K=AA (a "~" in TEXT stands for a blank): the K-th character (from 0)
of the first place where the pane shows TEXT must look as the screen attribute AA (hex: background in the high
digit, foreground in the low one) looks at that depth:
  256   foreground and background as the nearest 256-colour entries
  16    the terminal's 16 colours
  8     the 8 colours, the bright foregrounds as bold
  none  no colours; reverse video when the background is the brighter
        (its number above that of the foreground's dark form), bold for the
        bright foregrounds
  pair0 the same on a colour terminal, in curses' colour pair 0 (light
        grey on black)
Prints each check that fails and exits 1 then.
"""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
# The PC's colour numbers (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
# 6 brown, 7 light grey) to those of an ANSI terminal (0 black, 1 red, 2 green,
# 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white).
ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
# The nearest entries of the 256-colour palette (6 x 6 x 6 cube and greys) to
# the PC's colours: black 0,0,0; blue 0,0,170; green 0,170,0; cyan 0,170,170;
# red 170,0,0; magenta 170,0,170; brown 170,85,0; light grey 170,170,170;
# dark grey 85,85,85; light blue 85,85,255; light green 85,255,85; light cyan
# 85,255,255; light red 255,85,85; light magenta 255,85,255; yellow
# 255,255,85; white 255,255,255.
X256 = [16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231]


def cells(text):
    """The pane as rows of (character, fg, bg, bold, reverse); None is the
    terminal's default colour."""
    fg = bg = None
    bold = reverse = False
    rows = []
    for line in text.split("\n"):
        row = []
        i = 0
        while i < len(line):
            m = SGR.match(line, i)
            if not m:
                row.append((line[i], fg, bg, bold, reverse))
                i += 1
                continue
            ps = [int(x) if x else 0 for x in re.split("[;:]", m.group(1))]
            j = 0
            while j < len(ps):
                p = ps[j]
                if p == 0:
                    fg = bg = None
                    bold = reverse = False
                elif p == 1:
                    bold = True
                elif p == 22:
                    bold = False
                elif p == 7:
                    reverse = True
                elif p == 27:
                    reverse = False
                elif 30 <= p <= 37:
                    fg = p - 30
                elif 90 <= p <= 97:
                    fg = p - 90 + 8
                elif 40 <= p <= 47:
                    bg = p - 40
                elif 100 <= p <= 107:
                    bg = p - 100 + 8
                elif p == 39:
                    fg = None
                elif p == 49:
                    bg = None
                elif p in (38, 48) and j + 1 < len(ps):
                    if ps[j + 1] == 5 and j + 2 < len(ps):
                        value = ps[j + 2]
                        j += 2
                    else:
                        value = tuple(ps[j + 2:j + 5])
                        j += 4
                    if p == 38:
                        fg = value
                    else:
                        bg = value
                j += 1
            i = m.end()
        rows.append(row)
    return rows


def look(depth, attr):
    f, b = attr & 15, (attr >> 4) & 7
    if depth == "256":
        return (X256[f], X256[b], False, False)
    if depth == "16":
        return (ANSI[f & 7] + (f & 8), ANSI[b], False, False)
    if depth == "8":
        return (ANSI[f & 7], ANSI[b], f >= 8, False)
    if depth == "pair0":
        return (7, 0, f >= 8, b > (f & 7))
    return (None, None, f >= 8, b > (f & 7))


def describe(fg, bg, bold, reverse):
    return "fg %s bg %s%s%s" % (fg, bg, " bold" if bold else "", " reverse" if reverse else "")


def main():
    rows = cells(open(sys.argv[1], encoding="utf-8").read())
    depth = sys.argv[2]
    failures = []
    for check in sys.argv[3:]:
        where, attr = check.rsplit("=", 1)
        text, k = where.rsplit("@", 1)
        text = text.replace("~", " ")
        found = None
        for y, row in enumerate(rows):
            line = "".join(c[0] for c in row)
            x = line.find(text)
            if x >= 0:
                found = row[x + int(k)]
                break
        if found is None:
            failures.append("%s: the pane does not show \"%s\"" % (check, text))
            continue
        want = look(depth, int(attr, 16))
        if tuple(found[1:]) != want:
            failures.append("%s: '%s' shows %s, expected %s" % (check, found[0], describe(*found[1:]),
                                                                describe(*want)))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

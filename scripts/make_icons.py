#!/usr/bin/env python3
"""Draws the tool-bar images and the program icon of the main window as PNG files.

Run from the repository root: python3 scripts/make_icons.py [--preview DIR]
Writes app/images/tool0.png .. tool7.png (16 x 16) and app/images/ramulix.png (32 x 32), and
the installed program icons: install/icons/ramulix-<size>.png for each size of ICON_SIZES and
install/icons/ramulix.svg. The icon is drawn on a 16 x 16 grid, so every size is that grid
enlarged by a whole number and stays sharp.
Only the standard library is used (PNG written by hand with zlib).
"""
import math
import struct
import sys
import zlib

CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
GREY = (128, 128, 128, 255)
BLUE = (0, 0, 192, 255)
LIGHT_BLUE = (96, 144, 255, 255)
RED = (224, 0, 0, 255)
YELLOW = (255, 224, 0, 255)
AMBER = (192, 144, 0, 255)


class Image:
    def __init__(self, size=16):
        self.size = size
        self.px = [[CLEAR] * size for _ in range(size)]

    def set(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def scaled(self, k):
        out = Image(self.size * k)
        for y in range(out.size):
            for x in range(out.size):
                out.px[y][x] = self.px[y // k][x // k]
        return out

    def png(self):
        return png_bytes(self.px)


    def svg(self):
        """The same pixels as squares of a scalable picture, one rectangle per run in a row."""
        rects = []
        for y, row in enumerate(self.px):
            x = 0
            while x < self.size:
                c = row[x]
                end = x
                while end + 1 < self.size and row[end + 1] == c:
                    end += 1
                if c[3]:
                    rects.append(f'  <rect x="{x}" y="{y}" width="{end - x + 1}" height="1" '
                                 f'fill="#{c[0]:02x}{c[1]:02x}{c[2]:02x}"/>')
                x = end + 1
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.size}" '
                f'height="{self.size}" viewBox="0 0 {self.size} {self.size}" '
                'shape-rendering="crispEdges">\n' + "\n".join(rects) + "\n</svg>\n")


# The sizes of the installed icon (share/icons/hicolor/<size>x<size>/apps).
ICON_SIZES = (16, 32, 48, 64, 128, 256)


def png_bytes(rows):
    """An 8-bit RGBA PNG of rows of (r, g, b, a) pixels."""
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def sheet(img, x0, y0=1, w=10, h=14):
    """A white sheet with a black outline and a folded top-right corner."""
    x1, y1 = x0 + w - 1, y0 + h - 1
    img.rect(x0, y0, x1, y1, WHITE)
    for x in range(x0, x1 + 1):
        img.set(x, y1, BLACK)
    for y in range(y0, y1 + 1):
        img.set(x0, y, BLACK)
        img.set(x1, y, BLACK)
    fold = 3
    for x in range(x0, x1 - fold + 1):
        img.set(x, y0, BLACK)
    for i in range(fold + 1):  # the fold: corner cut off, a small triangle drawn
        for j in range(fold - i):
            img.set(x1 - j, y0 + i, CLEAR)
        img.set(x1 - fold + i, y0 + i, BLACK)
    img.rect(x1 - fold, y0, x1 - fold, y0 + fold, BLACK)
    img.rect(x1 - fold, y0 + fold, x1, y0 + fold, BLACK)


def arrow_right(img, x0, tip, y, c, thick=2):
    """Horizontal arrow from column x0 to the tip column; shaft rows y..y+thick-1."""
    head = 3
    img.rect(x0, y, tip - head, y + thick - 1, c)
    for i in range(head + 1):  # filled head, widening away from the tip
        img.rect(tip - i, y - i, tip - i, y + thick - 1 + i, c)


def arrow_left(img, x0, tip, y, c, thick=2):
    """Horizontal arrow from column x0 leftwards to the tip column."""
    head = 3
    img.rect(tip + head, y, x0, y + thick - 1, c)
    for i in range(head + 1):
        img.rect(tip + i, y - i, tip + i, y + thick - 1 + i, c)


def plus(img, cx, cy, c, arm=3):
    img.rect(cx - arm, cy, cx + arm + 1, cy + 1, c)
    img.rect(cx, cy - arm, cx + 1, cy + arm + 1, c)


def book():
    img = Image()
    for x0 in (0, 8):  # two pages
        img.rect(x0, 2, x0 + 7, 12, BLUE)
        img.rect(x0 + 1, 3, x0 + 6, 11, WHITE)
        for y in (5, 7, 9):
            img.rect(x0 + 2, y, x0 + 5, y, GREY)
    img.rect(7, 2, 8, 13, BLUE)  # spine
    img.rect(1, 13, 14, 13, BLUE)
    img.rect(6, 14, 9, 14, BLUE)
    return img


def new_sheet():
    img = Image()
    sheet(img, 4, 3, 8, 11)
    rays = [[(0, 0), (1, 1), (2, 2)], [(15, 0), (14, 1), (13, 2)], [(7, 0), (7, 1)],
            [(8, 0), (8, 1)], [(0, 8), (1, 8), (2, 8)], [(15, 8), (14, 8), (13, 8)],
            [(0, 15), (1, 14), (2, 13)], [(15, 15), (14, 14), (13, 13)]]
    for ray in rays:
        for i, (x, y) in enumerate(ray):
            img.set(x, y, AMBER if i == 0 else YELLOW)
    return img


def load_sheet():
    img = Image()
    sheet(img, 5)
    arrow_right(img, 0, 11, 7, RED)
    return img


def save_sheet():
    img = Image()
    sheet(img, 0)
    arrow_right(img, 4, 15, 7, RED)
    return img


def before():
    img = Image()
    arrow_right(img, 0, 9, 3, BLUE)
    img.rect(11, 2, 14, 5, RED)
    plus(img, 7, 11, RED)
    return img


def inside():
    img = Image()
    for i in range(6):  # shaft, two pixels wide, slanting down to the right
        img.set(1 + i, 1 + i, BLUE)
        img.set(2 + i, 1 + i, BLUE)
        img.set(1 + i, 2 + i, BLUE)
    for y in range(5, 11):  # filled head with its tip at (10, 10)
        for x in range(5, 11):
            if x + y >= 15:
                img.set(x, y, BLUE)
    plus(img, 3, 12, RED, 2)
    return img


def delete_node():
    img = Image()
    img.rect(11, 2, 14, 5, RED)
    arrow_left(img, 9, 0, 3, BLUE)
    img.rect(3, 11, 12, 12, RED)
    return img


QUESTION = [
    "..rrrr..",
    ".rr..rr.",
    ".....rr.",
    "....rr..",
    "...rr...",
    "...rr...",
    "........",
    "...rr...",
]


def question():
    img = Image()
    for y in range(16):
        for x in range(16):
            d = math.hypot(x - 7.5, y - 7.5)
            if d <= 7.6:
                img.set(x, y, AMBER if d > 6.6 else (YELLOW if (x // 2 + y // 2) % 2 else WHITE))
    for y, row in enumerate(QUESTION):
        for x, ch in enumerate(row):
            if ch == "r":
                img.set(4 + x, 4 + y, RED)
    return img


def program_icon_grid():
    """A small tree: a root box, a trunk line and three branches with nodes."""
    img = Image()
    img.rect(1, 1, 5, 4, BLUE)
    img.rect(2, 2, 4, 3, LIGHT_BLUE)
    img.rect(3, 5, 3, 13, BLACK)
    for y in (7, 10, 13):
        img.rect(3, y, 7, y, BLACK)
        img.rect(8, y - 1, 14, y + 1, RED if y == 10 else BLUE)
        img.rect(9, y, 13, y, WHITE)
    return img


def program_icon():
    return program_icon_grid().scaled(2)


def main():
    images = [book(), new_sheet(), load_sheet(), save_sheet(), before(), inside(),
              delete_node(), question()]
    files = {f"app/images/tool{i}.png": img for i, img in enumerate(images)}
    files["app/images/ramulix.png"] = program_icon()
    icon = program_icon_grid()
    installed = {f"install/icons/ramulix-{n}.png": icon.scaled(n // icon.size) for n in ICON_SIZES}
    for path, img in {**files, **installed}.items():
        with open(path, "wb") as f:
            f.write(img.png())
    with open("install/icons/ramulix.svg", "w") as f:
        f.write(icon.svg())
    if "--preview" in sys.argv:  # one strip enlarged 8 times, for looking at the pictures
        strip = [[(200, 200, 200, 255)] * (16 * len(files)) for _ in range(16)]
        for i, img in enumerate(files.values()):
            step = img.size // 16
            for y in range(16):
                for x in range(16):
                    p = img.px[y * step][x * step]
                    if p[3]:
                        strip[y][i * 16 + x] = p
        big = [[p for p in row for _ in range(8)] for row in strip for _ in range(8)]
        with open(sys.argv[sys.argv.index("--preview") + 1], "wb") as f:
            f.write(png_bytes(big))

if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes src/artwork/screen_images.cpp: the backgrounds of the parameter
screens and the sheet of pieces they copy from.

  latlong_screen  64 x 64: the words LAT and LONG, the two black digit
                  fields with their degree rings, the button bar.
  text_screen     64 x 64: four black text bars and the button bar.

Both pages fill the square from (2, 2) to (61, 61) whole: where no piece
is, they show Window Maker's default tile (its diagonal gradient from
#A6A6B6 to #515561, as libwraster draws it, in steps too small to see), so
that in Window Maker's Dock a page looks as if the tile showed through,
and on any other dock, black or white, the labels keep that grey under
them. The two pixels round the edge stay None: the tile's bevel.
  screen_parts    64 x 64: a black field with a degree ring (the eraser is
                  cut from it), the three buttons raised and pressed, and
                  the framed button bar.

Everything is drawn here; pixels outside the pieces are None.

usage: make_screens.py [--out screen_images.cpp]
"""

import argparse
import os

import numpy as np

import artwork_lib as lib

NONE, BLACK, OLIVE, WHITE, GREY, PALE = None, '#000000', '#CCCC6E', '#FFFFFF', '#CCCCCC', '#F7F3FF'
LATLONG_COLOURS = [NONE, BLACK, OLIVE, WHITE, GREY, PALE]
TEXT_COLOURS = [NONE, BLACK, WHITE, GREY, PALE]

# Capitals 8 pixels high with two-pixel strokes.
LETTERS = {
    'L': ['##....', '##....', '##....', '##....', '##....', '##....', '######', '######'],
    'A': ['.####.', '######', '##..##', '##..##', '######', '######', '##..##', '##..##'],
    'T': ['######', '######', '..##..', '..##..', '..##..', '..##..', '..##..', '..##..'],
    'O': ['.#####.', '#######', '##...##', '##...##', '##...##', '##...##', '#######', '.#####.'],
    'N': ['##...##', '###..##', '####.##', '##.####', '##..###', '##...##', '##...##', '##...##'],
    'G': ['.####.', '######', '##....', '##.###', '##.###', '##..##', '######', '.####.'],
}
RING = ['.##.', '#..#', '#..#', '.##.']
LEFT_ARROWS = ['..#...#', '.##..##', '###.###', '.##..##', '..#...#']
BAR = ['#######'] * 3

BUTTON_W, BUTTON_H = 20, 9

# Window Maker's default tile (IconBack = (dgradient, "rgb:a6/a6/b6",
# "rgb:51/55/61")), the area a page covers, and how many gradient steps
# share one colour: every fourth step is at most 1.4 levels away from the
# tile's own colour, and the tables stay small for 8-bit screens.
TILE_FROM, TILE_TO = (0xA6, 0xA6, 0xB6), (0x51, 0x55, 0x61)
PAGE_X, PAGE_Y, PAGE_W, PAGE_H = 2, 2, 60, 60
GRADIENT_STEP = 4


def canvas():
    return np.full((64, 64), NONE, dtype=object)


def tile_colour(k, size=64):
    """Step k of libwraster's diagonal gradient over a size x size tile: a
    horizontal gradient 2 * size - 1 wide in 16.16 fixed point, of which
    row y shows steps y to y + size - 1."""
    width = 2 * size - 1
    rgb = []
    for c0, c1 in zip(TILE_FROM, TILE_TO):
        step = int((c1 - c0) * 65536 / width)  # C's division truncates
        rgb.append(((c0 << 16) + step * k) >> 16)
    return lib.colour_name(rgb)


def page_canvas():
    """A page's ground: the tile's gradient over the page's square."""
    img = canvas()
    for y in range(PAGE_Y, PAGE_Y + PAGE_H):
        for x in range(PAGE_X, PAGE_X + PAGE_W):
            k = x + y
            img[y, x] = tile_colour(k - k % GRADIENT_STEP + GRADIENT_STEP // 2)
    return img


def gradient_colours():
    """The gradient's colours a page uses, lightest first."""
    first, last = PAGE_X + PAGE_Y, PAGE_X + PAGE_W - 1 + PAGE_Y + PAGE_H - 1
    steps = range(first - first % GRADIENT_STEP, last + 1, GRADIENT_STEP)
    return list(dict.fromkeys(tile_colour(k + GRADIENT_STEP // 2) for k in steps))


def paint(img, x, y, pattern, colour):
    """Paint the '#' pixels of pattern (a list of strings) at (x, y)."""
    for dy, row in enumerate(pattern):
        for dx, ch in enumerate(row):
            if ch == '#':
                img[y + dy, x + dx] = colour


def fill(img, x, y, w, h, colour):
    img[y:y + h, x:x + w] = colour


def word(img, x, y, text):
    for ch in text:
        paint(img, x, y, LETTERS[ch], BLACK)
        x += len(LETTERS[ch][0]) + 1


def button(symbol, pressed=False):
    """One 20 x 9 button: light grey face, white upper-left and black
    lower-right edges when raised, the other way round when pressed. The
    corners where light and dark edges meet are face grey; the corner of
    the two light edges is a paler white."""
    b = np.full((BUTTON_H, BUTTON_W), GREY, dtype=object)
    light, dark = (BLACK, WHITE) if pressed else (WHITE, BLACK)
    b[0, :] = light
    b[:, 0] = light
    b[-1, :] = dark
    b[:, -1] = dark
    b[0, -1] = GREY
    b[-1, 0] = GREY
    if pressed:
        b[-1, -1] = PALE
    else:
        b[0, 0] = PALE
    if symbol == 'left':
        paint(b, 6, 2, LEFT_ARROWS, BLACK)
    elif symbol == 'right':
        paint(b, 6, 2, [row[::-1] for row in LEFT_ARROWS], BLACK)
    else:
        paint(b, 6, 3, BAR, BLACK)
    return b


def button_row(img, x, y, pressed=False):
    for k, symbol in enumerate(('left', 'right', 'bar')):
        img[y:y + BUTTON_H, x + BUTTON_W * k:x + BUTTON_W * (k + 1)] = button(symbol, pressed)


def latlong_screen():
    img = page_canvas()
    word(img, 4, 3, 'LAT')
    fill(img, 2, 12, 60, 13, BLACK)
    paint(img, 37, 13, RING, OLIVE)
    word(img, 4, 27, 'LONG')
    fill(img, 2, 36, 60, 13, BLACK)
    paint(img, 37, 37, RING, OLIVE)
    button_row(img, 2, 52)
    return img


def text_screen():
    img = page_canvas()
    for y in (2, 14, 26, 38):
        fill(img, 2, y, 60, 10, BLACK)
    button_row(img, 2, 52)
    return img


def screen_parts():
    img = canvas()
    fill(img, 0, 1, 60, 26, BLACK)
    paint(img, 35, 2, RING, OLIVE)
    button_row(img, 0, 28)
    button_row(img, 0, 38, pressed=True)
    # The button bar in a frame: dark above and left, light below and right.
    fill(img, 0, 48, 62, 11, GREY)
    img[48, :62] = BLACK
    img[48:59, 0] = BLACK
    img[58, 1:62] = GREY
    img[49:59, 61] = GREY
    button_row(img, 1, 49)
    return img


def indices(img, colours):
    lut = {c: i for i, c in enumerate(colours)}
    return np.vectorize(lambda c: lut[c])(img)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--out', default=os.path.join(lib.ARTWORK_DIR, 'screen_images.cpp'))
    args = parser.parse_args()
    assert sum(len(LETTERS[c][0]) + 1 for c in 'LAT') - 1 == 20
    assert sum(len(LETTERS[c][0]) + 1 for c in 'LONG') - 1 == 29
    latlong_colours = LATLONG_COLOURS + gradient_colours()
    text_colours = TEXT_COLOURS + gradient_colours()
    lib.write_cpp(args.out, 'make_screens.py', [
        'Backgrounds of the parameter screens and the pieces they copy.',
    ], [('latlong_screen_xpm', 64, 64, latlong_colours, indices(latlong_screen(), latlong_colours)),
        ('text_screen_xpm', 64, 64, text_colours, indices(text_screen(), text_colours)),
        ('screen_parts_xpm', 64, 64, LATLONG_COLOURS, indices(screen_parts(), LATLONG_COLOURS))])
    print('wrote %s' % args.out)


if __name__ == '__main__':
    main()

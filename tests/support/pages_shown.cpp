#include "pages_shown.h"

#include "artwork.h"
#include "text.h"
#include "tile.h"

namespace {

const XpmPicture &fontPicture()
{
    static XpmPicture p = decodeXpm(font_strip_xpm);
    return p;
}
const XpmPicture &digitPicture()
{
    static XpmPicture p = decodeXpm(digit_strip_xpm);
    return p;
}
const XpmPicture &partsPicture()
{
    static XpmPicture p = decodeXpm(screen_parts_xpm);
    return p;
}

bool regionMatches(const Tile &tile, int x, int y, const XpmPicture &source, int sx, int sy, int w, int h)
{
    if (tile.size() != 64 * 64)
        return false;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            int tx = x + i, ty = y + j;
            if (tx < 0 || tx >= 64 || ty < 0 || ty >= 64)
                continue;
            if (tile[ty * 64 + tx] != source.at(sx + i, sy + j))
                return false;
        }
    return true;
}

// The characters a value line can hold, each read back by its glyph cell.
const std::string &readableCharacters()
{
    static const std::string chars = " 0123456789+ABCDEFGHIJKLMNOPQRSTUVWXYZ:/!*-.=#<>\"',@()&~{}[]\\|?%\xB0";
    return chars;
}

const char *const page_labels[] = {"", "", " TIME :", " DELAY :", " LIGHT :", " ACCEL :", " DLAT :", " VIEW :"};

} // namespace

// The ten glyph cells of the text line at y, trailing blanks dropped; a cell
// that is no glyph reads as '\x01'.
std::string readLine(const Tile &tile, int y)
{
    std::string line;
    for (int i = 0; i < 10; i++) {
        char read = '\x01';
        for (char c : readableCharacters())
            if (regionMatches(tile, 2 + 6 * i, y, fontPicture(), glyphOffset(static_cast<unsigned char>(c)), 0,
                              6, 10)) {
                read = c;
                break;
            }
        line += read;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// The position read-out as "lat|long": digits, ' ' for a blank and '-' for
// a minus; '?' where a cell shows no digit glyph.
std::string readPosition(const Tile &tile)
{
    static const char shows[] = "0123456789 -";
    std::string text;
    for (int position = 1; position <= 11; position++) {
        const int *corner = digit_positions[position];
        char read = '?';
        if (position == 6) {
            // The narrow sign cell: its columns left of the overlap.
            for (int rect : {12, 13}) {
                const int *r = digit_rects[rect];
                if (regionMatches(tile, corner[0], corner[1], digitPicture(), r[0], r[1], 4, r[3]))
                    read = rect == 12 ? ' ' : '-';
            }
            text += '|';
        } else {
            for (int rect = 0; rect < 12 && read == '?'; rect++) {
                const int *r = digit_rects[rect];
                if (regionMatches(tile, corner[0], corner[1], digitPicture(), r[0], r[1], r[2], r[3]))
                    read = shows[rect];
            }
        }
        text += read;
    }
    return text;
}

bool buttonLooks(const Tile &tile, int index, bool pressed)
{
    int k = index - 5;
    return regionMatches(tile, 2 + 20 * k, 52, partsPicture(), 20 * k, pressed ? 38 : 28, 20, 9);
}

// Which page the tile shows: 1 to 7, or 0 for anything else (the globe).
int pageShown(const Tile &tile)
{
    std::string label = readLine(tile, 2);
    for (int page = 2; page <= 7; page++)
        if (label == page_labels[page])
            return page;
    if (readPosition(tile).find('?') == std::string::npos)
        return 1;
    return 0;
}

void PagesOnTheApplet::startAtSize(int tile_size, std::vector<std::string> args)
{
    size = tile_size;
    args.insert(args.begin(), {"-size", std::to_string(tile_size)});
    start(args);
}

Tile PagesOnTheApplet::tile()
{
    Tile shown = applet->picture();
    if (size == 64)
        return shown;
    Tile page(64 * 64);
    // A picture that could not be read reads as black.
    if (shown.size() != static_cast<size_t>(size * size))
        return page;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            page[y * 64 + x] = shown[((y * size + 63) / 64) * size + (x * size + 63) / 64];
    return page;
}

Point PagesOnTheApplet::tilePoint(Point at) const
{
    return {(2 * at.x + 1) * size / 128, (2 * at.y + 1) * size / 128};
}

void PagesOnTheApplet::start(const std::vector<std::string> &args)
{
    // A screen the largest tile fits on.
    applet = std::make_unique<RunningApplet>(size > 64 ? "-screen 0 640x480x24" : "-screen 0 320x240x24");
    ASSERT_TRUE(applet->start(args));
    display = applet->display;
    windows = applet->windows;
    ASSERT_TRUE(waitFor([&] { return applet->isViewable() && pageShown(tile()) == 0; }, 10));
}

bool PagesOnTheApplet::waitFor(const std::function<bool()> &done, double seconds)
{
    return ::waitFor(done, seconds, 5);
}

bool PagesOnTheApplet::waitForPage(int page, double seconds)
{
    // Shown, and drawn to the end: a page's lines come one after another.
    return waitFor(
        [&] {
            Tile shown = tile();
            if (pageShown(shown) != page)
                return false;
            sleepMs(15);
            return tile() == shown;
        },
        seconds);
}

void PagesOnTheApplet::openPages()
{
    click(3, {32, 32});
    ASSERT_TRUE(waitForPage(1));
}

void PagesOnTheApplet::goToPage(int page)
{
    for (int shown = 1; shown < page; shown++) {
        click(1, next_button_at);
        ASSERT_TRUE(waitForPage(shown + 1)) << "page " << shown + 1;
    }
}

std::string PagesOnTheApplet::holdForOneStep(unsigned button, Point at,
                                              const std::function<std::string(const Tile &)> &read)
{
    std::string before = read(tile());
    press(button, at);
    std::string now;
    // A line caught between its erasing and its redrawing reads as nothing.
    waitFor([&] {
        now = read(tile());
        return now != before && !now.empty() && now.find_first_of("\x01?") == std::string::npos;
    }, 2);
    release(button);
    sleepMs(120);
    return read(tile());
}

std::string upperValueOf(const Tile &tile)
{
    return readLine(tile, 14);
}

std::string lowerValueOf(const Tile &tile)
{
    return readLine(tile, 38);
}

/*
 * Draws the parameter pages into a 64 x 64 page pixmap from the built-in images, font strip and
 * digit strip, and shows each changed rectangle in the windows. On a 64-pixel tile the page pixmap
 * is the icon pixmap itself; at other sizes makePageTiles gives the page its own pixmap and
 * showPageArea scales every shown rectangle into the icon pixmap by nearest pixel through
 * pageCoordinate and firstTilePixel. stepField changes a setting, blanks its value line with
 * eraseValueLine and redraws the page, and bottom buttons are copied sunken or raised from rows of
 * the parts sheet. loadScreenPixmaps and makePageTiles must run before anything is drawn or shown.
 */
#include "pagedraw.h"

#include <X11/Xlib.h>
#include <X11/xpm.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "artwork.h"
#include "pagecontrol.h"
#include "pages.h"
#include "state.h"
#include "text.h"
#include "window.h"

namespace {

// The y of the four lines of a text page.
constexpr int line_y[4] = {2, 14, 26, 38};

// Draws one line and shows it down to the bottom of the tile.
void showLine(const char *text, int x, int y)
{
    drawText(text, x, y);
    // On a larger tile showPageArea clips this 63 x 63 area to the page.
    showPageArea(2, y, 63, 63);
}

void showCentred(const std::string &text, int y)
{
    showLine(text.c_str(), centeredTextX(static_cast<int>(text.size())), y);
}

// Copies one of the three bottom buttons from row `source_y` of the parts sheet.
void showBottomButton(int index, int source_y)
{
    if (!isBottomButton(index))
        return;
    // k is 0, 1 or 2: button 6 copies the 20 x 9 part at x 20 of the sheet to x 22 of the page, in
    // the strip at y 52.
    int k = index - PREVIOUS_BUTTON;
    XCopyArea(app.display, app.screen_parts.pixmap, app.page_pixmap, app.gc, 20 * k, source_y, 20, 9,
              2 + 20 * k, 52);
    showPageArea(2 + 20 * k, 52, 20, 9);
}

// The first pixel of the tile that shows page column (or row) v.
int firstTilePixel(int v)
{
    // The ceiling of v times tile_size over 64, the first tile pixel whose pageCoordinate reaches
    // v: on a 96-pixel tile v = 1 gives (96 + 63) / 64 = 2, with pageCoordinate(2) = 1 but
    // pageCoordinate(1) = 0.
    return (v * app.tile_size + GLOBE_SIZE - 1) / GLOBE_SIZE;
}

// A bitmap of the tile's size made from a 64 x 64 one, each tile pixel
// taking the page pixel it shows.
Pixmap tileBitmap(Pixmap page_bitmap)
{
    const int size = app.tile_size;
    // Reads plane 1 only, as a one-bit image; if the read fails the tile gets no mask.
    XImage *page = XGetImage(app.display, page_bitmap, 0, 0, GLOBE_SIZE, GLOBE_SIZE, 1, XYPixmap);
    if (!page)
        return None;
    // Rows are padded to whole bytes and bits run least significant first, the X bitmap data
    // layout; a 96-pixel tile has 12 bytes a row.
    const int stride = (size + 7) / 8;
    std::vector<char> bits(static_cast<size_t>(stride) * size, 0);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            if (XGetPixel(page, pageCoordinate(x), pageCoordinate(y)))
                bits[y * stride + x / 8] |= static_cast<char>(1 << (x % 8));
    XDestroyImage(page);
    return XCreateBitmapFromData(app.display, app.main_window, bits.data(), size, size);
}

} // namespace

int pageCoordinate(int v)
{
    // On a 96-pixel tile, pixel 95 gives floor(63.33) = 63 and pixel 3 gives 2; std::floor keeps
    // negative v mapping left of 0 instead of truncating toward it.
    return static_cast<int>(std::floor(static_cast<double>(v) * GLOBE_SIZE / app.tile_size));
}

void makePageTiles()
{
    // At the page's own size drawing goes straight into the icon pixmap and the masks need no
    // scaling.
    if (app.tile_size == GLOBE_SIZE) {
        app.page_pixmap = app.icon_pixmap;
        app.latlong_screen.tile_mask = app.latlong_screen.mask;
        app.text_screen.tile_mask = app.text_screen.mask;
        return;
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(app.display, app.main_window, &attributes);
    app.page_pixmap = XCreatePixmap(app.display, app.main_window, GLOBE_SIZE, GLOBE_SIZE, attributes.depth);
    for (ScreenPixmap *page : {&app.latlong_screen, &app.text_screen})
        page->tile_mask = page->mask ? tileBitmap(page->mask) : None;
}

void showPageArea(int x, int y, int width, int height)
{
    if (app.tile_size == GLOBE_SIZE) {
        copyToWindows(x, y, width, height);
        return;
    }
    // The part of the page there is, and the tile pixels that show it.
    int x1 = std::min(x + width, GLOBE_SIZE), y1 = std::min(y + height, GLOBE_SIZE);
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x >= x1 || y >= y1)
        return;
    // On a 96-pixel tile the page strip from x 2 to 22 maps to tile columns 3 up to 33, so tw is
    // 30, and pageCoordinate gives 2 for column 3 and 21 for column 32, all inside the strip.
    int tx = firstTilePixel(x), ty = firstTilePixel(y);
    int tw = firstTilePixel(x1) - tx, th = firstTilePixel(y1) - ty;
    XImage *page = XGetImage(app.display, app.page_pixmap, x, y, x1 - x, y1 - y, AllPlanes, ZPixmap);
    XImage *tile = XGetImage(app.display, app.icon_pixmap, tx, ty, tw, th, AllPlanes, ZPixmap);
    // If either read fails nothing is drawn or shown, but whichever image was made is still
    // destroyed.
    if (page && tile) {
        for (int j = 0; j < th; j++)
            for (int i = 0; i < tw; i++)
                XPutPixel(tile, i, j, XGetPixel(page, pageCoordinate(tx + i) - x, pageCoordinate(ty + j) - y));
        XPutImage(app.display, app.icon_pixmap, app.gc, tile, 0, 0, tx, ty, tw, th);
        copyToWindows(tx, ty, tw, th);
    }
    if (page)
        XDestroyImage(page);
    if (tile)
        XDestroyImage(tile);
}

int loadScreenPixmaps(XHandle drawable)
{
    struct Entry {
        const char **data;
        ScreenPixmap *target;
    };
    const Entry entries[] = {
        {latlong_screen_xpm, &app.latlong_screen}, {text_screen_xpm, &app.text_screen},
        {digit_strip_xpm, &app.digit_strip},       {font_strip_xpm, &app.font_strip},
        {screen_parts_xpm, &app.screen_parts},
    };
    int failure = XpmSuccess;
    for (const Entry &e : entries) {
        // Each colour exact where the colormap can give it, else the closest
        // colour it has, used without allocating it: on a full colormap
        // another client may hold every free cell read-write.
        XpmAttributes attributes{};
        attributes.valuemask = XpmCloseness | XpmAllocCloseColors;
        attributes.closeness = 65535;
        attributes.alloc_close_colors = False;
        int status = XpmCreatePixmapFromData(app.display, drawable, const_cast<char **>(e.data),
                                             &e.target->pixmap, &e.target->mask, &attributes);
        // libXpm warnings are positive and keep the pixmap; only a negative status counts, and the
        // remaining images are still loaded after a failure.
        if (status < 0) {
            e.target->pixmap = None;
            if (failure == XpmSuccess)
                failure = status;
        }
    }
    return failure;
}

void drawText(const char *text, int x, int y)
{
    // layoutText gives each glyph's x and its column in the font strip; every glyph comes from the
    // strip's top row.
    for (const auto &g : layoutText(text, x))
        XCopyArea(app.display, app.font_strip.pixmap, app.page_pixmap, app.gc, g.source_x, 0,
                  GLYPH_WIDTH, GLYPH_HEIGHT, g.x, y);
}

void drawPosition(double lat, double lon)
{
    // The narrow sign cell and the hundreds cell share column 6; the later
    // copy wins.
    for (const auto &cell : positionCells(lat, lon)) {
        const int *r = digit_rects[cell.rect];
        const int *p = digit_positions[cell.position];
        XCopyArea(app.display, app.digit_strip.pixmap, app.page_pixmap, app.gc, r[0], r[1], r[2], r[3],
                  p[0], p[1]);
    }
    // Showing the whole page also brings the background that showPageBackground drew to the
    // windows.
    showPageArea(0, 0, 64, 64);
}

void showPageBackground(int page)
{
    // Only the position page uses the latitude-longitude image and its shape; every other page
    // shares the text image.
    const ScreenPixmap &background = page == page_position ? app.latlong_screen : app.text_screen;
    setWindowShapes(background.tile_mask);
    // The background is drawn but not shown; the page's own draw operation shows it along with its
    // lines.
    XCopyArea(app.display, background.pixmap, app.page_pixmap, app.gc, 0, 0, 64, 64, 0, 0);
}

void nudgeView(double d_lat, double d_long)
{
    moveViewBy(d_lat, d_long);
    drawPosition(app.shown_lat, app.shown_long);
}

void drawTimePage()
{
    double lon = app.shown_long;
    showLine(" time :", 2, line_y[0]);
    showLine(" GMT+long.", 2, line_y[1]);
    // The date and clock follow the virtual clock's seconds, in the zone of the shown longitude.
    long long seconds = app.virtual_now.sec;
    showCentred(timeDateText(seconds, lon), line_y[2]);
    TextLine clock = timeClockLine(seconds, lon);
    showLine(clock.text.c_str(), clock.x, line_y[3]);
}

void drawDelayZoomPage()
{
    showLine(" delay :", 2, line_y[0]);
    showCentred(delayText(app.delay), line_y[1]);
    showLine(" zoom :", 2, line_y[2]);
    showCentred(zoomText(app.zoom), line_y[3]);
}

void drawLightDawnPage()
{
    showLine(" light :", 2, line_y[0]);
    showCentred(lightText(app.light), line_y[1]);
    showLine(" dawn :", 2, line_y[2]);
    showCentred(dawnText(app.dawn), line_y[3]);
}

void drawAccelNightPage()
{
    showLine(" accel :", 2, line_y[0]);
    showCentred(accelText(app.accel), line_y[1]);
    showLine("night map:", 2, line_y[2]);
    showLine(app.use_night_map ? "    yes   " : "    no    ", 2, line_y[3]);
}

void drawDriftPage()
{
    showLine(" dlat :", 2, line_y[0]);
    showCentred(driftText(app.dlat), line_y[1]);
    showLine(" dlong :", 2, line_y[2]);
    showCentred(driftText(app.dlong), line_y[3]);
}

void drawViewModePage()
{
    showLine(" view :", 2, line_y[0]);
    showLine(viewModeLine("%c  move  %c", app.view_mode == VIEW_MOVE).c_str(), 2, line_y[1]);
    showLine(viewModeLine("%c  sun   %c", app.view_mode == VIEW_SUN).c_str(), 2, line_y[2]);
    showLine(viewModeLine("%c  moon  %c", app.view_mode == VIEW_MOON).c_str(), 2, line_y[3]);
}

void drawPage(int page)
{
    switch (page) {
    case page_position:
        drawPosition(app.shown_lat, app.shown_long);
        break;
    case page_time:
        drawTimePage();
        break;
    case page_delay_zoom:
        drawDelayZoomPage();
        break;
    case page_light_dawn:
        drawLightDawnPage();
        break;
    case page_accel_night:
        drawAccelNightPage();
        break;
    case page_drift:
        drawDriftPage();
        break;
    case page_view:
        drawViewModePage();
        break;
    default:
        break;
    }
}

void chooseViewMode(int line)
{
    // Redraws only when the chosen mode differs from the current one.
    if (applyViewChoice(line))
        drawViewModePage();
}

int stepField(int page, int field, int step_sign)
{
    // A field with no step changes no setting and draws nothing.
    int pause = stepPause(page, field);
    if (pause == NO_STEP)
        return NO_STEP;
    // Which value line a field's step clears before the page is redrawn.
    int erase_y = field == 1 ? line_y[1] : line_y[3];
    switch (page) {
    case page_position: {
        // Degrees on fields 1 and 3, minutes on 2 and 4; south up turns
        // the direction round.
        double s = app.orientation * step_sign;
        // If orientation is 1, a middle press on field 2 gives -1/60, one minute less latitude;
        // field 3 moves longitude by whole degrees.
        double amount = field % 2 == 1 ? s : s / 60;
        if (field <= 2)
            nudgeView(amount, 0);
        else
            nudgeView(0, amount);
        break;
    }
    case page_delay_zoom:
        if (field == 1)
            applyDelayStep(step_sign);
        else
            applyZoomStep(step_sign);
        eraseValueLine(erase_y);
        drawDelayZoomPage();
        break;
    case page_light_dawn:
        if (field == 1)
            applyLightStep(step_sign);
        else
            applyDawnStep(step_sign);
        eraseValueLine(erase_y);
        drawLightDawnPage();
        break;
    case page_accel_night:
        if (field == 1) {
            applyAccelStep(step_sign);
            eraseValueLine(erase_y);
            drawAccelNightPage();
        } else if (applyNightMapToggle()) {
            drawAccelNightPage();
        }
        break;
    case page_drift:
        // In random view mode the drift step refuses and the field acts as if it had no step.
        if (!applyDriftStep(field == 1 ? app.dlat : app.dlong, step_sign))
            return NO_STEP;
        eraseValueLine(erase_y);
        drawDriftPage();
        break;
    }
    return pause;
}

void showButtonPressed(int index)
{
    showBottomButton(index, 38);
}

void showButtonReleased(int index)
{
    showBottomButton(index, 28);
}

void eraseValueLine(int y)
{
    // Copies a 60 x 10 strip from the parts sheet at (0, 15) to x 2 without showing it; the page
    // redraw that follows shows the area.
    XCopyArea(app.display, app.screen_parts.pixmap, app.page_pixmap, app.gc, 0, 15, 60, 10, 2, y);
}

/*
 * Turns the command line into settings in the shared `app` state, then converts those settings
 * into the forms the rest of the program reads. parseCommandLine must run before applySettings:
 * markers are stored in degrees while parsing and become radians and unit vectors only afterwards.
 * Options are matched case-insensitively under several aliases, and most numeric values are
 * clamped to a range. An option list that ends too early, or one with too many markers, ends the
 * process through badParameters.
 */
#include "cmdline.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <strings.h>
#include <unistd.h>

#include "clock.h"
#include "markers.h"
#include "messages.h"
#include "shading.h"
#include "state.h"
#include "view.h"

// Printed alone by -v, and above the help text for any option that is not recognised.
const char version_line[] = "Orvane v.1.0 10 dec 2026 <orvane-dev@users.sourceforge.net>";

const char help_text[] =
    "-v                  : version         -h : this help message !\n"
    "-zoom   zoom_value  : changing apparent size in icon\n"
    "-pos latitude long. : fixed initial position (default=follow sun)\n"
    "-sun                : follow the sun (default)\n"
    "-moon               : follow the moon\n"
    "-rand               : random position at every refresh\n"
    "-map    map_file    : use this map for rendering\n"
    "-nimap  night_file  : and this one for the dark side of earth\n"
    "-defnimap           : use the default night map (with a custom map)\n"
    "-nonimap            : don't use the default night map\n"
    "-delay  seconds     : time between refresh of image\n"
    "-dlat   delta_lat   : latitude speed of point of view (default=follow sun)\n"
    "-dlong  delta_long  : the same for longitude\n"
    "-light  light_value : level of light for dark side of earth, [0..1]\n"
    "-dawn   dawn_value  : level of continuity for dawn limit\n"
    "-bord   border_num  : 0 1 or 2 , type of icon border.\n"
    "-accel  time_multi  : time accelerator\n"
    "-time   seconds     : time to display in seconds since 01-01-1970\n"
    "-oz                 : start in \"austral\" mode (for \"down under\" people)\n"
    "-stable             : keep the globe from going over the poles\n"
    "-mk  latitude long. : position of a marker (or \"sun\", \"moon\")\n"
    "-fun    dx  dy      : offset of vision... almost useless\n"
    "-w  -shape          : set by default (WMaker dockable application)\n"
    "-d      display     : display (WindowMaker not needed on the server side)\n"
    "-name   name        : this applet's window name, to tell several apart\n"
    "-size   pixels      : size of the tile, 64 to 256 pixels a side\n"
    "left button         : change longitude, with shift key, change latitude too\n"
    "middle button       : zoom in, shift + middle button : zoom out\n"
    "right button        : access to a few screens of parameters\n";

namespace {

// The common exit for an option that lacks its arguments and for one marker too many; need and
// addMarker both end here.
[[noreturn]] void badParameters()
{
    printError("error in parameters\n");
    quit(1);
}

// A NaN (from the text "nan") lands on the low bound, like a value below it.
double clampDouble(double v, double lo, double hi)
{
    if (std::isnan(v) || v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

// Used for -bord: 5 gives 2, and -1 gives 0.
int clampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Unused alias slots stay null and are skipped, so each option can have one to four spellings;
// strcasecmp makes "-SUN" match "-sun".
bool is(const char *arg, const char *a, const char *b = nullptr, const char *c = nullptr,
        const char *d = nullptr)
{
    for (const char *name : {a, b, c, d})
        if (name && strcasecmp(arg, name) == 0)
            return true;
    return false;
}

// Replaces an owned file name by a copy of `text`.
void setOwnedString(char **field, const char *text, const char *failure)
{
    // The old name is freed only once the copy exists. A repeated -map or -nimap keeps the last
    // name and frees the earlier one.
    char *copy = strdup(text);
    if (!copy) {
        printError("%s", failure);
        quit(1);
    }
    free(*field);
    *field = copy;
}

// A window name made of printable characters (bytes 0x20 to 0x7E), at least
// one: the class hint and the window name carry it as Latin-1 text, and a
// dock's configuration file writes it back.
bool isWindowName(const char *text)
{
    // An empty name such as -name "" is refused before the character check, which would otherwise
    // pass it.
    if (*text == '\0')
        return false;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; c++)
        if (*c < 0x20 || *c > 0x7E)
            return false;
    return true;
}

// -mk at argv[i]: the Sun, the Moon, or a place of two angles; returns the
// index of the last argument it took.
int addMarker(int argc, char **argv, int i)
{
    // Checked before any argument is consumed, so a full table stops at the -mk itself.
    if (app.marker_count == MAX_MARKERS) {
        printError("Too many markers, max=%d\n", MAX_MARKERS);
        badParameters();
    }
    if (i + 1 >= argc)
        badParameters();
    const char *what = argv[++i];
    // Sun and Moon markers only record their slot; their coordinates are left unset, and
    // applySettings skips those slots.
    if (strcasecmp(what, "sun") == 0) {
        app.sun_marker = app.marker_count++;
    } else if (strcasecmp(what, "moon") == 0) {
        app.moon_marker = app.marker_count++;
    } else {
        if (i + 1 >= argc)
            badParameters();
        MarkerPoint &m = app.markers[app.marker_count];
        // Latitude comes first and goes to y, then longitude goes to x, both in degrees until
        // applySettings converts them.
        m.y = parseAngle(what);
        m.x = parseAngle(argv[++i]);
        app.marker_count++;
    }
    // The loop's i++ then moves past everything consumed: "-mk 45 10" at index 3 returns 5, and
    // parsing resumes at 6.
    return i;
}

} // namespace

// strtol yields a long, which may be wider than int, so out-of-range values are pinned:
// "3000000000" gives INT_MAX. Text that is not a number gives 0.
int readInt(const char *text)
{
    errno = 0;
    long v = strtol(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

double parseAngle(const char *text)
{
    // The literal is split in two because "\xB0d" would read the d as part of the hex escape.
    // Without any separator the text is a plain decimal.
    if (!strpbrk(text, "\xB0" "dD:")) {
        // "nan" and "inf" are no angle: they read as 0 like any other non-number.
        double v = atof(text);
        return std::isfinite(v) ? v : 0;
    }
    double deg = 0, min = 0, sec = 0;
    // Each %*c skips one separator character, and the parts that are missing stay 0: "12:30" gives
    // 12 and 30, so 12.5 degrees, while "-12d30" gives -12.5.
    sscanf(text, "%lf%*c%lf%*c%lf", &deg, &min, &sec);
    // A negative zero counts as positive: -0:30 is half a degree north.
    double v = deg >= 0 ? deg + min / 60 + sec / 3600 : deg - min / 60 - sec / 3600;
    return std::isfinite(v) ? v : 0;
}

void parseCommandLine(int argc, char **argv)
{
    int i = 1;
    // True when the option at i has at least n arguments after it.
    auto need = [&](int n) {
        // For example, "-pos 10" as the last two arguments (i = 1, argc = 3) fails need(2),
        // because 1 + 2 >= 3.
        if (i + n >= argc)
            badParameters();
    };

    for (; i < argc; i++) {
        const char *arg = argv[i];
        if (is(arg, "-v", "-version")) {
            printMessage("%s\n", version_line);
            quit(0);
        } else if (is(arg, "-w", "-wmaker")) {
            app.wm_state = 0;
        } else if (is(arg, "-i", "-iconic")) {
            app.wm_state = 3;
        } else if (is(arg, "-s", "-shape")) {
            app.shape = 1;
        } else if (is(arg, "-d", "-display")) {
            need(1);
            // The display and instance names point into argv, whereas the map file names are
            // copied through setOwnedString.
            app.display_name = argv[++i];
        } else if (is(arg, "-name")) {
            need(1);
            app.instance_name = argv[++i];
            if (!isWindowName(app.instance_name)) {
                printError("%s: the name after -name must be one or more printable ASCII characters\n", program_name);
                quit(1);
            }
        } else if (is(arg, "-size")) {
            need(1);
            setTileSize(readInt(argv[++i]));
        } else if (is(arg, "-stable", "-stab")) {
            app.stable = 1;
        } else if (is(arg, "-rand", "-random")) {
            app.view_mode = VIEW_RANDOM;
            // Adding the process id makes two instances started in the same second draw different
            // sequences.
            srandom(static_cast<unsigned>(time(nullptr)) + static_cast<unsigned>(getpid()));
        } else if (is(arg, "-sun", "-soleil")) {
            app.view_mode = VIEW_SUN;
        } else if (is(arg, "-moon", "-lune")) {
            app.view_mode = VIEW_MOON;
        } else if (is(arg, "-oz", "-austral")) {
            app.orientation = -1;
        } else if (is(arg, "-map")) {
            need(1);
            setOwnedString(&app.map_file, argv[++i], "erreur memoire options map\n");
        } else if (is(arg, "-nimap", "-nightmap", "-night")) {
            need(1);
            setOwnedString(&app.night_map_file, argv[++i], "erreur memoire options nimap\n");
            app.use_night_map = 1;
        } else if (is(arg, "-accel", "-accell", "-acc", "-multi")) {
            need(1);
            double v = clampDouble(atof(argv[++i]), 1, 864000);
            // Above 24 the multiplier is cut to whole numbers, otherwise to tenths: 2.37 becomes
            // 2.3, and 30.9 becomes 30.
            app.accel = v > 24 ? floor(v) : floor(v * 10) / 10;
        } else if (is(arg, "-nonimap", "-nonightmap", "-nonight", "-nomap")) {
            app.use_night_map = 0;
            app.night_map_allowed = 0;
        } else if (is(arg, "-defnimap", "-defnightmap", "-defnight")) {
            app.default_night_map = 1;
        } else if (is(arg, "-zoom")) {
            need(1);
            setZoom(atof(argv[++i]));
        } else if (is(arg, "-dawn")) {
            need(1);
            double v = clampDouble(atof(argv[++i]), 0, 1);
            // Maps the range [0, 1] onto [1, 0.5]: 0 gives 1, 0.4 gives 0.8, and 1 gives 0.5.
            app.dawn = v * -0.5 + 1;
        } else if (is(arg, "-delay")) {
            need(1);
            app.delay = clampDouble(atof(argv[++i]), 0, 86400);
        } else if (is(arg, "-dlat", "-lat", "-dlatitude")) {
            need(1);
            // -dlat, -dlong, -pos, -rand, -sun and -moon all set view_mode, so whichever of them
            // comes last decides the mode.
            app.dlat = clampDouble(parseAngle(argv[++i]), -1800, 1800);
            app.view_mode = VIEW_MOVE;
        } else if (is(arg, "-dlong", "-long", "-dlongitude")) {
            need(1);
            app.dlong = clampDouble(parseAngle(argv[++i]), -1800, 1800);
            app.view_mode = VIEW_MOVE;
        } else if (is(arg, "-light")) {
            need(1);
            app.light = clampDouble(atof(argv[++i]), 0, 1);
        } else if (is(arg, "-time")) {
            need(1);
            // The seconds pass through readInt, so they saturate at the int range before being
            // widened to 64 bits.
            app.virtual_start = {static_cast<int64_t>(readInt(argv[++i])), 0};
        } else if (is(arg, "-bord", "-border")) {
            need(1);
            app.border = clampInt(readInt(argv[++i]), 0, 2);
        } else if (is(arg, "-fun")) {
            need(2);
            app.fun = 1;
            app.fun_dx = readInt(argv[++i]);
            app.fun_dy = readInt(argv[++i]);
        } else if (is(arg, "-pos", "-position", "-fixed")) {
            need(2);
            app.view_mode = VIEW_MOVE;
            app.view_lat = parseAngle(argv[++i]);
            app.view_long = parseAngle(argv[++i]);
        } else if (is(arg, "-mk", "-marker")) {
            i = addMarker(argc, argv, i);
        } else if (arg[0] == '-') {
            printMessage("%s\n\n%s", version_line, help_text);
            quit(0);
        }
        // Anything else is ignored.
    }
}

void applySettings()
{
    // Each place marker is converted exactly once, here, and its degrees are overwritten by
    // radians. The radians must be in place before markerToVector builds the vector from them.
    for (int i = 0; i < app.marker_count; i++) {
        if (i == app.sun_marker || i == app.moon_marker)
            continue;
        app.markers[i].x = degreesToRadians(app.markers[i].x);
        app.markers[i].y = degreesToRadians(app.markers[i].y);
        markerToVector(i);
    }
    // The drift is cleared only when random mode won out. A -dlat given after -rand would already
    // have switched the mode to VIEW_MOVE.
    if (app.view_mode == VIEW_RANDOM) {
        app.dlat = 0;
        app.dlong = 0;
    }
    // The delay and light are handed on only now, after every option has been read, so the last
    // value given on the command line is the one applied.
    setDelay(app.delay);
    setLight(app.light);
}

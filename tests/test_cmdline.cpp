// Options into the state, as a user types them, and the process-level texts.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "arguments.h"
#include "cmdline.h"
#include "process.h"
#include "state.h"

namespace {

// The exact bytes the program prints for help: the version line, a blank line, then 29 lines each
// with its colon at index 20. The tests at 266 and 276 check against this text, and its first line
// is also the whole output of -v.
const std::string help_expected =
    "Orvane v.1.0 10 dec 2026 <orvane-dev@users.sourceforge.net>\n"
    "\n"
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

} // namespace

// setDefaults writes into the global app. Every later test reads that same object, so this list
// also fixes the starting state that parseArguments returns to.
TEST(Defaults, DescribeTheSunViewWithBuiltInMaps)
{
    setDefaults();
    EXPECT_EQ(app.view_mode, VIEW_SUN);
    EXPECT_EQ(app.delay, 1.0);
    EXPECT_EQ(app.zoom, 1.0);
    EXPECT_EQ(app.light, 0.25);
    EXPECT_EQ(app.dawn, 0.9);
    EXPECT_EQ(app.border, 2);
    EXPECT_EQ(app.shape, 1);
    EXPECT_EQ(app.wm_state, 0);
    EXPECT_EQ(app.orientation, 1);
    EXPECT_EQ(app.use_night_map, 1);
    EXPECT_EQ(app.night_map_allowed, 1);
    EXPECT_EQ(app.default_night_map, 0);
    EXPECT_EQ(app.map_file, nullptr);
    EXPECT_EQ(app.marker_count, 0);
    EXPECT_EQ(app.sun_marker, -1);
    EXPECT_EQ(app.moon_marker, -1);
    EXPECT_EQ(app.redraw_needed, 1);
    EXPECT_EQ(app.first_refresh, 1);
    // The displayed time starts equal to the real start, so with no -time the globe shows the
    // present moment.
    EXPECT_EQ(app.virtual_start.sec, app.real_start.sec);
    EXPECT_EQ(app.virtual_start.usec, app.real_start.usec);
    EXPECT_EQ(app.last_refresh.sec, 0);
    EXPECT_EQ(app.next_refresh.sec, 0);
    EXPECT_EQ(app.sphere_radius, 1000.0);
    // The same number as 64 / tan(...) at 154: the default camera belongs to the 64-pixel tile.
    EXPECT_NEAR(app.focal_length, 7333.6736096526865, 1e-9);
    EXPECT_EQ(app.moon_marker_color.green, 200);
    EXPECT_EQ(app.sun_marker_color.blue, 127);
    // ASSERT rather than EXPECT, so the test stops if either sample buffer was never allocated.
    ASSERT_NE(app.day_samples, nullptr);
    ASSERT_NE(app.night_samples, nullptr);
}

TEST(Options, NamesMatchInAnyLetterCase)
{
    // Each call starts again from the defaults, as the empty calls at 152 and 320 show, so one
    // zoom value cannot leak into the next.
    for (const char *name : {"-zoom", "-ZOOM", "-Zoom", "-zOoM"}) {
        parseArguments({name, "2"});
        EXPECT_EQ(app.zoom, 2.0) << name;
    }
}

// A pointer to a double member of AppState, so one table can check several different options.
struct ClampCase {
    std::vector<std::string> args;
    double AppState::*field;
    double expected;
};

TEST(Options, NumericValuesAreClampedNeverRejected)
{
    // Bad values are clamped, never rejected. Unreadable text and nan read as the lower bound:
    // accel 1, zoom 0.08, delay 0, light 0. Values past a bound stop at it, as with accel 1e9 →
    // 864000, zoom inf → 100000, and dlat 5000 → 1800. -dlong "1:30" shows that speeds go through
    // the angle reader, giving 1.5.
    const ClampCase cases[] = {
        {{"-accel", "30.7"}, &AppState::accel, 30},
        {{"-accel", "24"}, &AppState::accel, 24},
        {{"-accel", "2.55"}, &AppState::accel, 2.5},
        {{"-accel", "0"}, &AppState::accel, 1},
        {{"-accel", "1e9"}, &AppState::accel, 864000},
        {{"-accel", "abc"}, &AppState::accel, 1},
        {{"-accel", "nan"}, &AppState::accel, 1},
        {{"-dawn", "0.2"}, &AppState::dawn, 0.9},
        {{"-dawn", "5"}, &AppState::dawn, 0.5},
        {{"-dawn", "-1"}, &AppState::dawn, 1},
        {{"-zoom", "abc"}, &AppState::zoom, 0.08},
        {{"-zoom", "0.01"}, &AppState::zoom, 0.08},
        {{"-zoom", "1e6"}, &AppState::zoom, 100000},
        {{"-zoom", "nan"}, &AppState::zoom, 0.08},
        {{"-zoom", "inf"}, &AppState::zoom, 100000},
        {{"-delay", "abc"}, &AppState::delay, 0},
        {{"-delay", "100000"}, &AppState::delay, 86400},
        {{"-delay", "0.25"}, &AppState::delay, 0.25},
        {{"-light", "2"}, &AppState::light, 1},
        {{"-light", "-0.5"}, &AppState::light, 0},
        {{"-light", "nan"}, &AppState::light, 0},
        {{"-dlat", "5000"}, &AppState::dlat, 1800},
        {{"-dlong", "-5000"}, &AppState::dlong, -1800},
        {{"-dlong", "1:30"}, &AppState::dlong, 1.5},
        {{"-dlat", "nan"}, &AppState::dlat, 0},
    };
    for (const auto &c : cases) {
        parseArguments(c.args);
        // app.*c.field reads the member that this case names. The option and its value are printed
        // when a case fails.
        EXPECT_DOUBLE_EQ(app.*c.field, c.expected) << c.args[0] << " " << c.args[1];
    }
}

// -size is read as the other integer options are and held to [64, 256];
// the camera goes with it, so that the globe fills any tile at zoom 1.
TEST(Options, SizeIsClampedAndSetsTheCamera)
{
    // Size is read as an integer: "128.9" gives 128, "big" reads as 0 and rises to 64, and a value
    // past the int range stops at 256.
    const struct {
        const char *text;
        int size;
    } cases[] = {
        {"128", 128}, {"96", 96}, {"97", 97}, {"64", 64}, {"256", 256}, {"20", 64},
        {"1000", 256}, {"-5", 64}, {"big", 64}, {"99999999999999999999", 256}, {"128.9", 128},
    };
    for (const auto &c : cases) {
        parseArguments({"-SIZE", c.text});
        EXPECT_EQ(app.tile_size, c.size) << c.text;
        // One on_globe entry per pixel of the tile, so 128 gives 16384 entries.
        EXPECT_EQ(app.on_globe.size(), static_cast<size_t>(c.size * c.size)) << c.text;
        // The angle under which half the tile is seen stays that of a 64-pixel tile.
        EXPECT_DOUBLE_EQ(c.size / 2.0 / app.focal_length, 32 / (64 / tan(0.008726646258333333))) << c.text;
    }
    // With no arguments, the tile and the camera go back to the 64-pixel defaults.
    parseArguments({});
    EXPECT_EQ(app.tile_size, 64);
    EXPECT_EQ(app.focal_length, 64 / tan(0.008726646258333333));
}

TEST(Options, IntegerOptionsClampAndSaturateOutsideTheIntRange)
{
    // -bord is held to [0, 2]: 7 and the overflowing value both give 2, and -1 gives 0.
    parseArguments({"-bord", "7"});
    EXPECT_EQ(app.border, 2);
    parseArguments({"-bord", "-1"});
    EXPECT_EQ(app.border, 0);
    parseArguments({"-bord", "99999999999999999999"});
    EXPECT_EQ(app.border, 2);
    // -time sets only whole seconds, so usec is 0. Negative times before 1970 are kept as given.
    parseArguments({"-time", "-86400"});
    EXPECT_EQ(app.virtual_start.sec, -86400);
    EXPECT_EQ(app.virtual_start.usec, 0);
    parseArguments({"-time", "0"});
    EXPECT_EQ(app.virtual_start.sec, 0);
    // -time moves only the displayed clock. real_start still holds the actual start, so it is not
    // 0.
    EXPECT_NE(app.real_start.sec, 0);
    parseArguments({"-time", "99999999999999999999"});
    // Values past the int range saturate to INT_MAX or INT_MIN instead of wrapping.
    EXPECT_EQ(app.virtual_start.sec, INT_MAX);
    parseArguments({"-time", "-99999999999999999999"});
    EXPECT_EQ(app.virtual_start.sec, INT_MIN);
    // -fun takes two integers and also turns the fun flag on.
    parseArguments({"-fun", "3", "-4"});
    EXPECT_EQ(app.fun, 1);
    EXPECT_EQ(app.fun_dx, 3);
    EXPECT_EQ(app.fun_dy, -4);
}

TEST(Options, FlagsAndModes)
{
    // -i sets wm_state to 3. A later -w puts it back to 0, because the last option given wins.
    parseArguments({"-i"});
    EXPECT_EQ(app.wm_state, 3);
    parseArguments({"-i", "-w"});
    EXPECT_EQ(app.wm_state, 0);
    parseArguments({"-oz", "-stable", "-d", ":7"});
    EXPECT_EQ(app.orientation, -1);
    EXPECT_EQ(app.stable, 1);
    EXPECT_STREQ(app.display_name, ":7");
    parseArguments({"-moon"});
    EXPECT_EQ(app.view_mode, VIEW_MOON);
    parseArguments({"-random"});
    EXPECT_EQ(app.view_mode, VIEW_RANDOM);
    // A drift speed changes the view to VIEW_MOVE. The -sun after it at 198 restores VIEW_SUN but
    // keeps the speed.
    parseArguments({"-dlat", "5"});
    EXPECT_EQ(app.dlat, 5);
    EXPECT_EQ(app.view_mode, VIEW_MOVE);
    parseArguments({"-dlat", "5", "-sun"});
    EXPECT_EQ(app.view_mode, VIEW_SUN);
    EXPECT_EQ(app.dlat, 5);
    parseArguments({"-pos", "10", "20", "-sun"});
    EXPECT_EQ(app.view_mode, VIEW_SUN);
    EXPECT_EQ(app.view_lat, 10);
    EXPECT_EQ(app.view_long, 20);
    // An option argument that begins with "-" is an argument, not an option.
    parseArguments({"-pos", "10", "-20"});
    // -pos also selects VIEW_MOVE when no -sun follows it. "-20" was taken as the longitude.
    EXPECT_EQ(app.view_mode, VIEW_MOVE);
    EXPECT_EQ(app.view_long, -20);
    // Words that are not options are skipped, and the options around them still apply.
    parseArguments({"stray", "-zoom", "3", "words"});
    EXPECT_EQ(app.zoom, 3);
}

TEST(Options, MapFilesAreOwnedCopiesAndTheLastWins)
{
    // The second -map replaces the first. -nonimap clears night_map_allowed but leaves
    // use_night_map at 1, and -nightmap still records its file.
    parseArguments({"-map", "a.png", "-map", "b.png", "-nonimap", "-nightmap", "n.png"});
    EXPECT_STREQ(app.map_file, "b.png");
    EXPECT_STREQ(app.night_map_file, "n.png");
    EXPECT_EQ(app.use_night_map, 1);
    EXPECT_EQ(app.night_map_allowed, 0);
    parseArguments({"-defnight"});
    EXPECT_EQ(app.default_night_map, 1);
    // -nomap turns use_night_map off.
    parseArguments({"-nomap"});
    EXPECT_EQ(app.use_night_map, 0);
}

TEST(Options, MarkersTakeSunMoonOrAPlace)
{
    // "sun" and "moon" match in any case, and their marker indexes are recorded. A place marker
    // stores latitude in y and longitude in x.
    parseArguments({"-mk", "sun", "-marker", "MOON", "-mk", "48.85", "2.35"});
    EXPECT_EQ(app.sun_marker, 0);
    EXPECT_EQ(app.moon_marker, 1);
    EXPECT_EQ(app.marker_count, 3);
    EXPECT_DOUBLE_EQ(app.markers[2].y, 48.85);
    EXPECT_DOUBLE_EQ(app.markers[2].x, 2.35);

    // A second sun marker moves sun_marker to the newer index, 1. The entry a body marker takes
    // holds 0, 0.
    parseArguments({"-mk", "sun", "-mk", "Sun"});
    EXPECT_EQ(app.sun_marker, 1);
    EXPECT_EQ(app.marker_count, 2);
    EXPECT_EQ(app.markers[0].x, 0);
    EXPECT_EQ(app.markers[0].y, 0);
}

TEST(ParseAngle, ReadsDecimalAndSexagesimalForms)
{
    const struct {
        const char *text;
        double degrees;
    } cases[] = {
        {"12.5", 12.5},
        {"-12:30", -12.5},
        {"10d30m36", 10.51},
        {"10D30", 10.5},
        {"45\xB0" "30", 45.5},
        {"-0:30", 0.5},          // the degrees are a negative zero
        {"45\xC2\xB0" "30", 45}, // a two-byte degree sign leaves the minutes unread
        {"abc", 0},
        {"", 0},
        {"d", 0},
        {"nan", 0},
        {"inf", 0},
        {"1e400:0", 0},
    };
    // Worked example: "10d30m36" gives 10 + 30/60 + 36/3600 = 10.51. "-0:30" gives +0.5 because
    // the sign comes from the degrees, and -0 does not count as negative. nan, inf and an
    // overflowing exponent all give 0.
    for (const auto &c : cases)
        EXPECT_NEAR(parseAngle(c.text), c.degrees, 1e-12) << c.text;
}

TEST(CommandLineProcess, HelpTextIsPrintedByteForByte)
{
    // Help, an unknown option and a lone "-" all print help to stdout and exit with status 0.
    for (const char *arg : {"-h", "-help", "--help", "-nonsense", "-"}) {
        RunResult r = runOrvane({arg});
        EXPECT_EQ(r.status, 0) << arg;
        EXPECT_EQ(r.out, help_expected) << arg;
        EXPECT_EQ(r.err, "") << arg;
    }
}

TEST(CommandLineProcess, HelpLinesHaveTheColonInColumn21)
{
    // Skip the version line and the blank line that follows it. Each later line, up to the final
    // newline, is checked.
    size_t start = help_expected.find("\n\n") + 2;
    int lines = 0;
    for (size_t p = start; p < help_expected.size();) {
        size_t nl = help_expected.find('\n', p);
        std::string line = help_expected.substr(p, nl - p);
        // Index 20 is the 21st column.
        EXPECT_EQ(line.at(20), ':') << line;
        lines++;
        p = nl + 1;
    }
    EXPECT_EQ(lines, 29);
}

TEST(CommandLineProcess, VersionLine)
{
    // The version option matches in any letter case, like the others.
    for (const char *arg : {"-v", "-VERSION"}) {
        RunResult r = runOrvane({arg});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "Orvane v.1.0 10 dec 2026 <orvane-dev@users.sourceforge.net>\n");
        EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLineProcess, MissingArgumentsFailWithStatusOne)
{
    // An option whose values run out, including -pos or -mk with only one number, ends with status
    // 1 and prints a single message to stderr.
    const std::vector<std::vector<std::string>> cases = {
        {"-zoom"}, {"-map"}, {"-nimap"}, {"-d"}, {"-pos", "10"}, {"-fun", "1"},
        {"-mk"}, {"-mk", "48.85"}, {"-time"}, {"-bord"}, {"-accel"}, {"-light"}, {"-name"}, {"-size"},
    };
    for (const auto &args : cases) {
        RunResult r = runOrvane(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, "error in parameters\n") << args[0];
        EXPECT_EQ(r.out, "") << args[0];
    }
}

// -name tells applets of one class apart; a name a dock could not write
// back is refused.
TEST(CommandLineProcess, ANameIsPrintableTextAndAnythingElseIsRefused)
{
    // A name may contain spaces. With no -name at all, instance_name stays null.
    parseArguments({"-NAME", "moon globe"});
    EXPECT_STREQ(app.instance_name, "moon globe");
    parseArguments({});
    EXPECT_EQ(app.instance_name, nullptr);

    // Refused: the empty string, a tab, a newline, a byte above 127, and DEL.
    for (const std::string &name : {std::string(""), std::string("a\tb"), std::string("line\nbreak"),
                                   std::string("caf\xE9"), std::string("\x7F")}) {
        RunResult r = runOrvane({"-name", name});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.err, std::string(ORVANE_BIN) +
                             ": the name after -name must be one or more printable ASCII characters\n")
            << name;
        EXPECT_EQ(r.out, "") << name;
    }
}

TEST(CommandLineProcess, ASixthMarkerIsRefused)
{
    // Five markers are allowed, so the error comes at the sixth -mk. The specific message is
    // printed before the general one.
    RunResult r = runOrvane({"-mk", "sun", "-mk", "moon", "-mk", "1", "2", "-mk", "3", "4", "-mk", "5",
                             "6", "-mk", "sun"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Too many markers, max=5\nerror in parameters\n");
}

TEST(CommandLineProcess, AnUnreachableDisplayNamesProgramAndDisplay)
{
    // The stray word is skipped, and the failure comes only when the display is opened. The
    // message names the program and quotes the display.
    RunResult r = runOrvane({"ignored-word", "-d", ":9999"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(ORVANE_BIN) + ": can't open display \":9999\"\n");
}

TEST(CommandLineProcess, HostileArgumentsNeverCrash)
{
    // A 100000-digit argument and every byte from 0x80 to 0xFF, given as option values and as a
    // bare word.
    std::string long_arg(100000, '9');
    std::string high_bytes;
    for (int c = 0x80; c <= 0xFF; c++)
        high_bytes += static_cast<char>(c);
    const std::vector<std::vector<std::string>> cases = {
        {"-zoom", long_arg},   {"-pos", long_arg, long_arg}, {"-mk", high_bytes, high_bytes},
        {"-map", long_arg},    {"-time", "-0"},              {"-dlat", "\xB0\xB0\xB0"},
        {"-accel", "-inf"},    {"-dawn", "nan"},             {high_bytes},
    };
    for (const auto &args : cases) {
        // An unreachable display makes each run that gets past parsing end there. A status under
        // 128 is accepted as a normal exit, and a hang fails through timed_out.
        RunResult r = runOrvane(args, {"DISPLAY=:9999"});
        EXPECT_LT(r.status, 128) << args[0];
        EXPECT_FALSE(r.timed_out);
    }
}

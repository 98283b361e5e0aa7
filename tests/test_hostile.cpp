// The real applet in hostile and faulty surroundings: bad map files, option
// values at and past their bounds, garbage in the colour settings, a full
// colormap, a display that is missing or goes away. Each run must end in a
// drawn globe that still answers (it leaves with status 0 when its window is
// destroyed) or in the program's own message and status 1; never in a
// crash, a hang or an X error.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "applet.h"
#include "process.h"
#include "tile.h"
#include "xclient.h"
#include "xserver.h"
#include "xvisual.h"

namespace {

namespace fs = std::filesystem;

// The usual screen. runCases swaps its 320x240 for 1280x1024, so that the windows of a batch fit
// side by side on one server.
const std::string TRUE_COLOR = "-screen 0 320x240x24";
// An 8-bit screen, widened by runCases in the same way. Cases naming this string share one server
// with each other and never with the TrueColor cases.
const std::string PSEUDO_COLOR = "-screen 0 320x240x8 -cc 3";

// Reads the monotonic clock, so the deadlines of the wait loops do not move when the wall clock is
// set.
double nowSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Nanoseconds become a fraction of a second: 2 s and 500000000 ns give 2.5.
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

std::string fixture(const std::string &name)
{
    return std::string(ORVANE_SOURCE_DIR) + "/tests/data/hostile/" + name;
}

// A scratch folder for the files made by a test, removed afterwards.
struct Scratch {
    // The folder's path comes from tempPath. The destructor removes the folder with all it holds,
    // so the files of a failed test go too.
    fs::path dir = tempPath("hostile");
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
    std::string write(const std::string &name, const std::string &bytes) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path goes to an applet that reads it.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
};

std::string firstBytes(const std::string &path, size_t n)
{
    // substr stops at the end of the file, so a file shorter than n comes back whole. The map test
    // uses this to cut valid images short.
    return readFile(path).substr(0, n);
}

// Reproducible noise.
std::string noise(size_t n)
{
    std::string bytes(n, '\0');
    // A fixed seed gives the same bytes for the same n on every run, so a failing case fails the
    // same way again.
    unsigned seed = 12345;
    for (auto &b : bytes) {
        seed = seed * 1103515245u + 12345u;
        // The cast keeps only the low eight bits of the shifted state, that is, bits 16 to 23 of
        // seed.
        b = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// The picture once the applet has painted the window again: the window is
// cleared to its white background (which asks the applet for a repaint: it
// copies the whole tile) and read until it is no longer the bare background.
std::vector<unsigned> repainted(Display *display, Window window)
{
    // A width and height of 0 reach the window's edges, and True sends an Expose, so the applet
    // repaints the whole window.
    XClearArea(display, window, 0, 0, 0, 0, True);
    // The sync makes the clear and its Expose reach the server before the first read.
    XSync(display, False);
    std::vector<unsigned> now;
    // A picture may be all white too (every colour bent to white by gamma).
    for (double end = nowSeconds() + 3; nowSeconds() < end; sleepMs(20)) {
        // Polls every 20 ms for at most 3 s. If the picture stays all white, the last read is
        // returned and the caller's count of lit pixels decides.
        now = windowPixels(display, window);
        if (!std::all_of(now.begin(), now.end(), [](unsigned p) { return p == 0xFFFFFF; }))
            break;
    }
    return now;
}

// What a run must end in.
enum class Outcome {
    GLOBE,   // a window with a drawn globe; destroying it ends the applet with status 0
    RUNS,    // a window (that may show nothing, the globe being off the tile); status 0 at the end
    MESSAGE, // no window: exactly `stdout_text` and `stderr_text`, then the status
};

// One run of the applet: its arguments, environment and screen kind, and what it must end in. The
// constructor sets only name, args and outcome; the other fields keep these defaults unless a test
// changes them.
struct Case {
    std::string name;
    std::vector<std::string> args;
    Outcome outcome = Outcome::GLOBE;
    std::string stdout_text;          // exact for every outcome (usually empty but for MESSAGE)
    std::string stderr_text = "\x01"; // MESSAGE: exact unless left at "\x01" (libraries may talk)
    int status = 1;                   // MESSAGE only
    std::vector<std::string> env;
    // runCases groups cases by this exact string: cases with equal strings share one Xvfb.
    std::string server = TRUE_COLOR;
    std::string program; // argv[0]; default the applet as built
    // Xlib drops a WM_COMMAND of 64 kB or more, by which runs are told apart:
    // such a run gets its server to itself.
    bool alone = false;
    // libwraster leaks when libpng stops on a truncated file: the sanitized
    // run of such a case reads the suppressions that say so.
    bool damaged_png = false;

    // Braced lists in the tests go through this constructor, so a case written as {name, args}
    // must draw a globe.
    Case(std::string n, std::vector<std::string> a, Outcome o = Outcome::GLOBE)
        : name(std::move(n)), args(std::move(a)), outcome(o)
    {
    }
};

// A run that must end before any window with these texts and status 1.
Case message(std::string name, std::vector<std::string> args, std::string out, std::string err = "\x01")
{
    // err keeps the sentinel unless it is given, so by default only stdout and the status are
    // compared.
    Case c(std::move(name), std::move(args), Outcome::MESSAGE);
    c.stdout_text = std::move(out);
    c.stderr_text = std::move(err);
    return c;
}

// One case in flight. Its applet is told apart from the others on the same
// server by a stray word right after the program name, which the program
// ignores and the window's WM_COMMAND repeats.
struct Run {
    // Points into the caller's case list, which must outlive the run.
    const Case *c = nullptr;
    // "case-" plus the index of the case among those of its screen kind, set by start.
    std::string tag;
    int pid = -1;
    // The applet's stdout and stderr go to these two files. finish reads both, then unlinks them.
    std::string out_file = tempPath("out");
    std::string err_file = tempPath("err");
};

// The top-level window whose WM_COMMAND has `tag` as its first argument.
Window findTagged(Display *display, const std::string &tag)
{
    // Only the direct children of the root are searched.
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    // If the query fails, no window is found and the caller keeps waiting.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n))
        return 0;
    Window found = 0;
    // The search stops at the first match. Tags within one server hold distinct indices.
    for (unsigned i = 0; i < n && !found; i++) {
        char **argv = nullptr;
        int argc = 0;
        if (XGetCommand(display, children[i], &argv, &argc)) {
            // argv[1] is the word start placed after the program name. A window with fewer than
            // two words cannot match.
            if (argc >= 2 && tag == argv[1])
                found = children[i];
            // Every list from XGetCommand is freed, whether it matched or not.
            XFreeStringList(argv);
        }
    }
    if (children)
        XFree(children);
    return found;
}

void start(Run &run, const Case &c, const XServer &server, int index)
{
    run.c = &c;
    run.tag = "case-" + std::to_string(index);
    // argv[0] is the built applet or the case's own program. The tag comes next, so WM_COMMAND
    // carries it as argv[1].
    std::vector<std::string> argv{c.program.empty() ? std::string(ORVANE_BIN) : c.program, run.tag};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<std::string> env = c.env;
    // DISPLAY is appended after the case's own settings.
    env.push_back("DISPLAY=" + server.name);
    if (c.damaged_png) {
        // The slow unwinder sees through libwraster, built without frame
        // pointers, up to RLoadImage.
        const char *asan = getenv("ASAN_OPTIONS");
        // Any ASAN_OPTIONS already set are kept, and the unwinder setting is appended. An unset
        // variable leaves a leading colon.
        env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":fast_unwind_on_malloc=0");
        env.push_back(std::string("LSAN_OPTIONS=suppressions=") + ORVANE_SOURCE_DIR +
                      "/tests/sanitizer/lsan-damaged-png.supp:print_suppressions=0");
    }
    // The returned pid is what finish waits on and, if the applet never ends, kills.
    run.pid = spawnProgram(argv, env, run.out_file, run.err_file);
}

// Waits for the applet's window, or for the applet to end first.
Window waitForWindowOrExit(Display *display, Run &run, double seconds, int *status)
{
    *status = -1;
    // A lone run is found by its class, the program path, because its WM_COMMAND with the tag may
    // be dropped.
    const std::string res_class = run.c->program.empty() ? std::string(ORVANE_BIN) : run.c->program;
    for (double end = nowSeconds() + seconds; nowSeconds() < end; sleepMs(20)) {
        // Each pass spends up to 20 ms more inside waitForApplet for a lone run, then sleeps 20
        // ms.
        Window w = run.c->alone ? waitForApplet(display, res_class, 0.02).main_window : findTagged(display, run.tag);
        if (w)
            return w;
        *status = waitProgram(run.pid, 0);
        if (*status >= 0)
            return 0;
    }
    // On timeout, status holds the last poll's result, -1 when the applet was still running.
    return 0;
}

// Checks how the run ends; the window is first moved to a place of its own
// on the server, where no other applet covers it.
void finish(Display *display, Run &run, int slot)
{
    const Case &c = *run.c;
    SCOPED_TRACE(c.name);
    int status;
    // Up to 30 s for a window or an exit. status stays -1 unless the applet ended first.
    Window w = waitForWindowOrExit(display, run, 30, &status);
    if (c.outcome == Outcome::MESSAGE) {
        EXPECT_EQ(w, 0u) << "a window appeared";
        // When no window came and the applet has not ended, it gets 20 s more.
        if (status < 0)
            status = waitProgram(run.pid, 20);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(readFile(run.out_file), c.stdout_text);
        if (c.stderr_text != "\x01") {
            EXPECT_EQ(readFile(run.err_file), c.stderr_text);
        }
    } else if (!w) {
        ADD_FAILURE() << "no window; status " << status << ", stdout: " << readFile(run.out_file)
                      << ", stderr: " << readFile(run.err_file);
    } else {
        // A batch uses slots 0 to 7, 80 pixels apart in one row: slot 7 lands at 640,80, well
        // inside the 1280x1024 screen.
        XMoveWindow(display, w, 80 + 80 * (slot % 12), 80 + 80 * (slot / 12));
        XSync(display, False);
        if (c.outcome == Outcome::GLOBE) {
            // At least 20 lit pixels, as litPixels counts them, after a forced repaint count as a
            // drawn globe.
            EXPECT_GE(litPixels(repainted(display, w)), 20) << "no globe drawn";
        }
        // Every windowed run is ended by destroying its window. The applet must then exit with
        // status 0 within 20 s.
        XDestroyWindow(display, w);
        XSync(display, False);
        status = waitProgram(run.pid, 20);
        EXPECT_EQ(status, 0) << "after the window was destroyed; stderr: " << readFile(run.err_file);
        EXPECT_EQ(readFile(run.out_file), c.stdout_text);
        std::string err = readFile(run.err_file);
        // Any X error on stderr fails the case, even with status 0.
        EXPECT_EQ(err.find("X error"), std::string::npos) << err;
    }
    // A run that never ended is killed, so it does not outlive the test.
    if (status < 0)
        killProgram(run.pid);
    // The output files are removed whatever the outcome.
    unlink(run.out_file.c_str());
    unlink(run.err_file.c_str());
}

// Runs the cases eight at a time, all those of one kind of screen on one server.
void runCases(const std::vector<Case> &cases)
{
    // The screen kinds, in order of first use, so each server starts once.
    std::vector<std::string> kinds;
    for (const Case &c : cases)
        if (std::find(kinds.begin(), kinds.end(), c.server) == kinds.end())
            kinds.push_back(c.server);
    for (const std::string &kind : kinds) {
        std::string big = kind;
        // Each kind must contain "320x240". Without it, find returns npos and replace throws
        // std::out_of_range.
        big.replace(big.find("320x240"), 7, "1280x1024");
        ScopedXvfb xvfb(big);
        Display *display = XOpenDisplay(xvfb.name());
        // A failed ASSERT returns from runCases, and the kinds after this one never run.
        ASSERT_NE(display, nullptr);
        std::vector<const Case *> mine;
        for (const Case &c : cases)
            if (c.server == kind)
                mine.push_back(&c);
        for (size_t first = 0; first < mine.size();) {
            size_t batch = 1;
            // A lone case forms a batch of its own; other batches hold up to eight cases and stop
            // before the next lone one. With seven cases, lone ones at 2 and 5, the batches are
            // 0-1, 2, 3-4, 5 and 6.
            while (!mine[first]->alone && batch < 8 && first + batch < mine.size() && !mine[first + batch]->alone)
                batch++;
            std::vector<Run> runs(batch);
            for (size_t k = 0; k < runs.size(); k++)
                start(runs[k], *mine[first + k], xvfb.server, static_cast<int>(first + k));
            for (size_t k = 0; k < runs.size(); k++)
                finish(display, runs[k], static_cast<int>(k));
            first += batch;
        }
        XCloseDisplay(display);
    }
}

// The exact stdout when the file given to -map cannot be used. NIGHT_FAILURE is the same for
// -nimap.
const std::string DAY_FAILURE = "pb map ! file not found ?\n";
const std::string NIGHT_FAILURE = "pb map night! file not found ?\n";

} // namespace

// Each file is tried as the day map, as the day map with -defnimap, and as the night map. An
// unusable file must end in the map message, a usable one in a globe.
TEST(HostileMaps, BadFilesEndInTheMapMessageOrAGlobe)
{
    Scratch scratch;
    const std::string png = fixture("map-64x32.png");
    const std::string jpeg = fixture("map-64x32.jpg");
    struct File {
        std::string name;
        std::string path;
        bool loads;
    };
    // The 4000-byte name is a relative name that is never created. The 100000 x 100000 and 60000 x
    // 60000 files are prepared inputs with those sizes in their headers.
    const std::vector<File> files = {
        {"missing", (scratch.dir / "no-such-folder" / "map.png").string(), false},
        {"empty", scratch.write("empty.png", ""), false},
        {"a directory", scratch.dir.string(), false},
        {"truncated PNG", scratch.write("truncated.png", firstBytes(png, readFile(png).size() / 2)), false},
        {"PNG cut inside its header", scratch.write("header.png", firstBytes(png, 20)), false},
        {"truncated JPEG", scratch.write("truncated.jpg", firstBytes(jpeg, 200)), false},
        {"random bytes named .png", scratch.write("noise.png", noise(4096)), false},
        {"random bytes named .jpg", scratch.write("noise.jpg", noise(4096)), false},
        {"random bytes named .xpm", scratch.write("noise.xpm", "/* XPM */\n" + noise(2000)), false},
        {"a PNG claiming 100000 x 100000", fixture("claims-100000x100000.png"), false},
        {"a JPEG claiming 60000 x 60000", fixture("claims-60000x60000.jpg"), false},
        {"a name of 4000 bytes", std::string(4000, 'm') + ".png", false},
        {"1 x 1", fixture("1x1.png"), true},
        {"3 x 1", fixture("3x1.png"), true},
        {"2 x 2 with alpha", fixture("2x2-alpha.png"), true},
        {"64 x 32 JPEG", jpeg, true},
    };
    std::vector<Case> cases;
    for (const File &f : files) {
        Case day("-map " + f.name, {"-map", f.path});
        Case day_night("-map " + f.name + " -defnimap", {"-map", f.path, "-defnimap"});
        Case night("-nimap " + f.name, {"-nimap", f.path});
        // -defnimap leaves the outcome alone: a bad day map gives the day message either way.
        if (!f.loads) {
            for (Case *c : {&day, &day_night}) {
                c->outcome = Outcome::MESSAGE;
                c->stdout_text = DAY_FAILURE;
            }
            night.outcome = Outcome::MESSAGE;
            night.stdout_text = NIGHT_FAILURE;
        }
        for (Case *c : {&day, &day_night, &night})
            c->damaged_png = f.name == "truncated PNG";
        // Three cases per file: 16 files give 48 runs, all on the TrueColor server.
        cases.insert(cases.end(), {day, day_night, night});
    }
    runCases(cases);
}

TEST(HostileOptions, ValuesAtAndPastEveryBoundDrawAGlobe)
{
    const std::string int_max = std::to_string(INT_MAX), int_min = std::to_string(INT_MIN);
    // Every case must draw a globe except the three marked RUNS, which need only a window and a
    // clean exit.
    const std::vector<Case> cases = {
        {"lower bounds", {"-zoom", "0.08", "-accel", "1", "-dawn", "0", "-delay", "0", "-light", "0",
                          "-bord", "0", "-time", int_min}},
        {"upper bounds", {"-zoom", "100000", "-accel", "864000", "-dawn", "1", "-delay", "86400", "-light",
                          "1", "-bord", "2", "-time", int_max}},
        {"past the lower bounds", {"-zoom", "0.0799999", "-accel", "0.99", "-dawn", "-1e-9", "-delay", "-1",
                                   "-light", "-1e-9", "-bord", "-1", "-time", "-99999999999999999999"}},
        {"past the upper bounds", {"-zoom", "100000.1", "-accel", "864001", "-dawn", "1.000001", "-delay",
                                   "86401", "-light", "1.000001", "-bord", "3", "-time",
                                   "99999999999999999999"}},
        {"nan everywhere", {"-zoom", "nan", "-accel", "nan", "-dawn", "nan", "-delay", "nan", "-light", "nan",
                            "-bord", "nan", "-time", "nan", "-mk", "nan", "nan", "-dlat", "nan", "-dlong",
                            "nan", "-sun"}},
        {"inf everywhere", {"-zoom", "inf", "-accel", "inf", "-dawn", "inf", "-delay", "inf", "-light", "inf",
                            "-mk", "inf", "inf", "-dlat", "inf", "-dlong", "inf", "-sun"}},
        {"-inf everywhere", {"-zoom", "-inf", "-accel", "-inf", "-dawn", "-inf", "-delay", "-inf", "-light",
                             "-inf", "-mk", "-inf", "-inf", "-dlat", "-inf", "-dlong", "-inf", "-sun"}},
        {"-0 everywhere", {"-zoom", "-0", "-accel", "-0", "-dawn", "-0", "-delay", "-0", "-light", "-0",
                           "-bord", "-0", "-time", "-0", "-mk", "-0", "-0", "-pos", "-0", "-0"}},
        {"drift at the bounds", {"-dlat", "1800", "-dlong", "-1800", "-delay", "0", "-light", "1"}},
        {"drift past the bounds", {"-dlat", "-1e308", "-dlong", "1e308", "-delay", "0", "-light", "1"}},
        {"drift that never stops at a pole", {"-dlat", "1800", "-stable", "-delay", "0", "-light", "1"}},
        {"the poles exactly", {"-pos", "90", "180", "-mk", "-90", "-180", "-mk", "90", "180", "-light", "1"}},
        {"past the poles", {"-pos", "90.000001", "-180.000001", "-oz", "-light", "1"}},
        {"far-out positions and markers", {"-pos", "1e308", "-1e308", "-mk", "1e308", "-1e308", "-mk", "0",
                                           "1e308", "-light", "1"}},
        {"five markers", {"-mk", "sun", "-mk", "moon", "-mk", "sun", "-mk", "moon", "-mk", "10d30m", "-5:15"}},
        {"the largest zoom in moon mode", {"-zoom", "100000", "-moon", "-accel", "864000", "-delay", "0"},
         Outcome::RUNS},
        {"offsets of vision at the int bounds", {"-fun", int_max, int_min, "-mk", "0", "0", "-mk", "sun"},
         Outcome::RUNS},
        {"offsets of vision just off the tile", {"-fun", "-64", "64", "-stable", "-mk", "sun"}, Outcome::RUNS},
        {"random views at full speed", {"-rand", "-delay", "0", "-light", "1"}},
    };
    runCases(cases);
}

TEST(HostileOptions, VeryLongAndNonAsciiArgumentsDrawAGlobe)
{
    // Linux takes at most 131072 bytes per argument, the NUL included.
    const std::string longest(131071, '9');
    // 65001 digits; even with the suffixes added, each argument stays below the Linux limit.
    const std::string long_angle = "4" + std::string(65000, '0');
    std::string high_bytes;
    // Each of the 128 bytes with the top bit set, once.
    for (int c = 0x80; c <= 0xFF; c++)
        high_bytes += static_cast<char>(c);
    Scratch scratch;
    std::string odd_name = (scratch.dir / ("orvane-\xe9\xff\x80\xb0")).string();
    // Through the symlink, argv[0] carries these high bytes while the built applet runs.
    fs::create_symlink(ORVANE_BIN, odd_name);
    // 20000 one-letter words, 40000 bytes in all, followed by -light 1.
    std::vector<std::string> many(20000, "x");
    many.insert(many.end(), {"-light", "1"});

    std::vector<Case> cases = {
        {"the longest numbers", {"-zoom", longest, "-pos", longest, longest, "-time", longest, "-accel", longest,
                                 "-light", "1"}, Outcome::RUNS},
        {"the longest angles", {"-pos", long_angle + "d", long_angle + ":" + long_angle, "-mk", long_angle,
                                long_angle, "-light", "1"}},
        {"the longest stray word", {longest, longest, "-light", "1"}},
        {"twenty thousand stray words", many},
        {"bytes 0x80 to 0xFF as values", {"-pos", high_bytes, high_bytes, "-zoom", high_bytes, "-mk",
                                          high_bytes, high_bytes, "-light", "1"}},
        {"Latin-1 degree signs", {"-pos", "45\xb0" "30", "-10\xb0" "5\xb0" "3", "-mk", "\xb0", "\xb0\xb0",
                                  "-light", "1"}},
        {"bytes 0x80 to 0xFF as a stray word", {high_bytes, "-light", "1"}},
        message("a display name of 100000 bytes", {"-d", std::string(100000, 'd')}, "",
                std::string(ORVANE_BIN) + ": can't open display \"" + std::string(100000, 'd') + "\"\n"),
    };
    for (Case &c : cases)
        c.alone = c.name.rfind("the longest", 0) == 0;
    Case odd_program("bytes 0x80 to 0xFF in the program name", {"-light", "1"});
    // The case is not alone, so it is still found by its tag. Only a lone case would be looked up
    // by this name.
    odd_program.program = odd_name;
    cases.push_back(odd_program);
    runCases(cases);
}

TEST(HostileEnvironment, ColourSettingGarbageIsReportedAndIgnored)
{
    // libwraster's exact complaint, which repeats the whole value. A refused 100000-byte setting
    // expects all 100000 bytes back on stdout.
    const auto gamma_message = [](const std::string &v) {
        return "wrlib: invalid value(s) for gamma correction \"" + v + "\"\n";
    };
    const auto resolution_message = [](const std::string &v) {
        return "wrlib: invalid value for color resolution \"" + v + "\"\n";
    };
    const std::string long_value(100000, '7');
    std::string high_bytes;
    for (int c = 0x80; c <= 0xFF; c++)
        high_bytes += static_cast<char>(c);
    const struct {
        const char *variable;
        std::string value;
        bool accepted;
    } settings[] = {
        {"WRASTER_GAMMA", "abc", false},
        {"WRASTER_GAMMA", "1/2", false},
        {"WRASTER_GAMMA", "nan/nan/nan", false},
        {"WRASTER_GAMMA", "-inf/1/1", false},
        {"WRASTER_GAMMA", "-0/1/1", false},
        {"WRASTER_GAMMA", "inf/inf/inf", true},
        {"WRASTER_GAMMA", "1e39/1e-39/1e-45", true},
        {"WRASTER_GAMMA", "0.001/1000/2.2", true},
        {"WRASTER_GAMMA", long_value, false},
        {"WRASTER_GAMMA", high_bytes, false},
        {"WRASTER_GAMMA0", "%s%n%x", false},
        {"WRASTER_COLOR_RESOLUTION", "1", false},
        {"WRASTER_COLOR_RESOLUTION", "7", false},
        {"WRASTER_COLOR_RESOLUTION", "-2147483648", false},
        {"WRASTER_COLOR_RESOLUTION", "99999999999999999999", false},
        {"WRASTER_COLOR_RESOLUTION", "nan", false},
        {"WRASTER_COLOR_RESOLUTION", "6junk", true},
        {"WRASTER_COLOR_RESOLUTION", "2", true},
        {"WRASTER_COLOR_RESOLUTION", long_value, false},
        {"WRASTER_COLOR_RESOLUTION0", high_bytes, false},
    };
    std::vector<Case> cases;
    for (const auto &s : settings) {
        // Only the first 20 bytes of the value go into the case name, which keeps the names of the
        // long settings short.
        std::string name = std::string(s.variable) + "=" + s.value.substr(0, 20);
        std::string said;
        if (!s.accepted)
            said = std::string(s.variable).find("GAMMA") != std::string::npos ? gamma_message(s.value)
                                                                               : resolution_message(s.value);
        const std::string set = std::string(s.variable) + "=" + s.value;
        // Two runs per setting: 20 settings give 40 runs, spread over two servers. Every run must
        // still draw a globe.
        for (const std::string &server : {TRUE_COLOR, PSEUDO_COLOR}) {
            Case c(name + (server == TRUE_COLOR ? " on TrueColor" : " on PseudoColor"), {"-light", "1"});
            c.stdout_text = said;
            // Only this one variable is added to the case's environment.
            c.env = {set};
            c.server = server;
            cases.push_back(c);
        }
    }
    runCases(cases);
}

TEST(HostileEnvironment, AFullPseudoColorColormapStillGivesAPicture)
{
    // Two passes: first the other client's cells are read-write, then read-only.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "every cell taken read-only" : "every cell taken read-write");
        // Each pass gets its own RunningApplet and server, so the colormap starts unused.
        RunningApplet applet(PSEUDO_COLOR);
        // Another client takes every free cell of the default colormap and
        // keeps them for as long as the applet runs.
        Display *hog = XOpenDisplay(applet.xvfb.name());
        ASSERT_NE(hog, nullptr);
        Colormap cmap = DefaultColormap(hog, DefaultScreen(hog));
        int taken = takeEveryFreeCell(hog, shared);
        unsigned long pixel;
        // Asking for one more read-write cell must fail once the colormap is full.
        EXPECT_FALSE(XAllocColorCells(hog, cmap, False, nullptr, 0, &pixel, 1)) << "the colormap is not full";
        EXPECT_GT(taken, 0);
        // The sync makes the hog's allocations reach the server before the applet starts, so the
        // applet meets a full colormap.
        XSync(hog, False);

        const std::string &err = applet.err_file;
        ASSERT_TRUE(applet.start({"-light", "1"}, {}, 30)) << readFile(applet.out_file) << readFile(err);
        // A short pause lets the applet draw with whatever colours it got before its window is
        // destroyed.
        sleepMs(300);
        XDestroyWindow(applet.display, applet.windows.main_window);
        XSync(applet.display, False);
        EXPECT_EQ(applet.waitForExit(20), 0) << readFile(err);
        EXPECT_EQ(readFile(err).find("X error"), std::string::npos) << readFile(err);
        // The hog disconnects only after the applet has ended, so the cells stay taken for the
        // whole run.
        XCloseDisplay(hog);
    }
}

TEST(HostileEnvironment, AMissingDisplayIsNamedAndEndsWithStatusOne)
{
    // A socket in the place of a server that hangs up at once.
    std::string dead = tempPath("dead");
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts the path to fit sun_path and always ends it with a NUL.
    snprintf(address.sun_path, sizeof address.sun_path, "%s", dead.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    // Accepts at most two connections and closes each at once; only the last case points at this
    // socket.
    std::thread hang_up([listener] {
        for (int k = 0; k < 2; k++) {
            int peer = accept(listener, nullptr, nullptr);
            if (peer >= 0)
                close(peer);
        }
    });

    const std::string program = ORVANE_BIN;
    const struct {
        std::string display; // "" unsets DISPLAY
        std::string shown;
    } cases[] = {
        {"", ""},
        {":9997", ":9997"},
        {"unix:9997", "unix:9997"},
        {"127.0.0.1:9997", "127.0.0.1:9997"},
        {"no colon", "no colon"},
        {"::::", "::::"},
        {":" + std::string(5000, '9'), ":" + std::string(5000, '9')},
        {dead + ":0", dead + ":0"},
    };
    for (const auto &c : cases) {
        // Each case starts the applet with no arguments and gives it 20 s.
        RunResult r = runOrvane({}, {"DISPLAY=" + c.display}, 20);
        EXPECT_FALSE(r.timed_out) << c.display;
        EXPECT_EQ(r.status, 1) << c.display;
        // The name must come back verbatim in the message, the 5001-byte name included.
        EXPECT_EQ(r.err, program + ": can't open display \"" + c.shown + "\"\n") << c.display;
        EXPECT_EQ(r.out, "") << c.display;
    }
    // Shutting down the listener makes a blocked accept return, so the thread ends even if fewer
    // than two connections came.
    shutdown(listener, SHUT_RDWR);
    close(listener);
    hang_up.join();
    unlink(dead.c_str());
}

TEST(HostileEnvironment, AServerThatGoesAwayEndsTheApplet)
{
    // What the applet is doing when its server stops: nothing, a held left button, a page opened
    // by a right click, or redrawing with no delay.
    enum Doing { IDLE, DRAGGING, ON_A_PAGE, FAST_REFRESH };
    for (Doing doing : {IDLE, DRAGGING, ON_A_PAGE, FAST_REFRESH}) {
        SCOPED_TRACE(doing);
        XServer server = startXvfb(TRUE_COLOR);
        std::string err = tempPath("err");
        // -delay 0 for FAST_REFRESH, 1 otherwise.
        std::vector<std::string> argv{ORVANE_BIN, "-delay", doing == FAST_REFRESH ? "0" : "1"};
        int pid = spawnProgram(argv, {"DISPLAY=" + server.name}, "", err);
        Display *display = XOpenDisplay(server.name.c_str());
        ASSERT_NE(display, nullptr);
        AppletWindows w = waitForApplet(display, ORVANE_BIN, 30);
        ASSERT_NE(w.main_window, 0u);
        // The pointer goes over the window at 50,40, so the button events reach it.
        movePointer(display, w.main_window, 50, 40);
        // The press is never released, so the drag is still going when the server stops.
        if (doing == DRAGGING)
            pressButton(display, 1);
        if (doing == ON_A_PAGE) {
            pressButton(display, 3);
            releaseButton(display, 3);
        }
        sleepMs(300);
        // The test's own connection closes first, so stopping the server breaks only the applet's
        // connection.
        XCloseDisplay(display);
        stopXvfb(server);
        // Up to 10 s for the applet to end; a negative status means it was still running.
        int status = waitProgram(pid, 10);
        EXPECT_GE(status, 0) << "still running 10 s after its server went away";
        // Status 1, and stderr must hold Xlib's broken-connection text naming this server.
        EXPECT_EQ(status, 1);
        EXPECT_NE(readFile(err).find("X connection to " + server.name + " broken"), std::string::npos)
            << readFile(err);
        if (status < 0)
            killProgram(pid);
        unlink(err.c_str());
    }
}

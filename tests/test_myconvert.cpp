// The converter against real X servers: every pixel read back from the
// pixmap is compared with the picture worked out here from the conversion
// rules.

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "mycontext.h"
#include "myconvert.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "xserver.h"
#include "xvisual.h"

// Counting the process's allocations while a conversion runs. Sanitizer
// builds own malloc, so there the count is not taken.
#if defined(__SANITIZE_ADDRESS__)
#define COUNTS_ALLOCATIONS 0
#else
// While counting_allocations is set, the malloc, calloc and realloc defined below each add one to
// allocations and then forward to glibc's own __libc_ entry points; defining these names replaces
// the allocator for the whole test process.
#define COUNTS_ALLOCATIONS 1
namespace {
bool counting_allocations = false;
int allocations = 0;
} // namespace
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);
extern "C" void *__libc_realloc(void *block, size_t size);
extern "C" void *malloc(size_t size)
{
    allocations += counting_allocations;
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size)
{
    allocations += counting_allocations;
    return __libc_calloc(count, size);
}
extern "C" void *realloc(void *block, size_t size)
{
    allocations += counting_allocations;
    return __libc_realloc(block, size);
}
#endif

namespace {

// The X images the converter asked for, through its seam.
int ximages_requested = 0;
bool refuse_ximages = false;
std::vector<std::pair<RContext *, RXImage *>> ximages_made;

// Counts every request, refused or not; a refused one sets RErrorCode to RERR_XERROR and returns
// null, while a made one is recorded so TearDown can destroy it.
RXImage *observedCreateXImage(RContext *context, int depth, unsigned width, unsigned height)
{
    ximages_requested++;
    if (refuse_ximages) {
        RErrorCode = RERR_XERROR;
        return nullptr;
    }
    RXImage *ximage = RCreateXImage(context, depth, width, height);
    ximages_made.emplace_back(context, ximage);
    return ximage;
}

// The picture worked out from the rules, with a whole-image error buffer.
// ---------------------------------------------------------------------

int shiftOf(unsigned long mask)
{
    // Position of the lowest set bit of the mask; the 16-bit green mask 0x07e0 gives 5.
    int shift = 0;
    while (!((mask >> shift) & 1))
        shift++;
    return shift;
}

// Level 0..255 scaled to 0..top, to the nearest whole value.
int scaled(int level, int top)
{
    // Level 128 with top 31 gives 128 × 31 / 255 ≈ 15.56, rounded to 16.
    return static_cast<int>(std::lround(level * top / 255.0));
}

// How the expected picture is made for one context: grey uses one luminance channel,
// floyd_steinberg selects the kernel, best_match turns off error diffusion, top bounds each
// quantised level and pixel turns the levels into the X pixel value.
struct Rules {
    bool grey = false;
    bool floyd_steinberg = false; // the cube's kernel; else 3/8, 3/8, 2/8
    bool best_match = false;
    int top[3] = {0, 0, 0};       // highest level of each channel (grey: top[0])
    // Receives one level per channel; the grey rules read only q[0].
    std::function<unsigned long(const int *q)> pixel;
};

Rules rulesFor(const RContext *context)
{
    Rules rules;
    rules.best_match = context->attribs->render_mode == RBestMatchRendering;
    int cpc = context->attribs->colors_per_channel;
    switch (context->vclass) {
    case TrueColor: {
        // Each channel's top is its mask shifted down, e.g. 0xf800 >> 11 = 31, and a pixel is the
        // levels shifted back into place and ORed together.
        const unsigned long masks[3] = {context->visual->red_mask, context->visual->green_mask,
                                        context->visual->blue_mask};
        for (int c = 0; c < 3; c++)
            rules.top[c] = static_cast<int>(masks[c] >> shiftOf(masks[c]));
        rules.pixel = [masks](const int *q) {
            return (static_cast<unsigned long>(q[0]) << shiftOf(masks[0])) |
                   (static_cast<unsigned long>(q[1]) << shiftOf(masks[1])) |
                   (static_cast<unsigned long>(q[2]) << shiftOf(masks[2]));
        };
        break;
    }
    case PseudoColor:
    case StaticColor:
        // Colour palettes form a cube of cpc levels per side indexed (r × cpc + g) × cpc + b; with
        // cpc 3, white is entry (2 × 3 + 2) × 3 + 2 = 26 and red is 18.
        rules.floyd_steinberg = true;
        rules.top[0] = rules.top[1] = rules.top[2] = cpc - 1;
        rules.pixel = [context, cpc](const int *q) { return context->colors[(q[0] * cpc + q[1]) * cpc + q[2]].pixel; };
        break;
    default:
        // Every other class is treated as grey: StaticGray has one level per pixel value of its
        // depth, 255 at depth 8, the others cpc³ levels, 26 for cpc 3, indexing colors directly.
        rules.grey = true;
        rules.top[0] = context->vclass == StaticGray ? (1 << context->depth) - 1 : cpc * cpc * cpc - 1;
        rules.pixel = [context](const int *q) { return context->colors[q[0]].pixel; };
        break;
    }
    return rules;
}

std::vector<unsigned long> expectedPicture(const RContext *context, const RImage *image)
{
    const Rules rules = rulesFor(context);
    const int width = image->width, height = image->height;
    const int channels = rules.grey ? 1 : 3;
    // work[c][y][x]; one spare column on the right and one spare row below.
    std::vector<std::vector<std::vector<int>>> work(
        channels, std::vector<std::vector<int>>(height + 1, std::vector<int>(width + 1, 0)));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const unsigned char *p = image->data + 3 * (y * width + x);
            if (rules.grey)
                work[0][y][x] = (30 * p[0] + 59 * p[1] + 11 * p[2]) / 100;
            else
                for (int c = 0; c < 3; c++)
                    work[c][y][x] = p[c];
        }

    std::vector<unsigned long> picture;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            int q[3] = {0, 0, 0};
            int error[3] = {0, 0, 0};
            for (int c = 0; c < channels; c++) {
                // Diffused error can push a value below 0 or above 255, so it is clamped before
                // quantising.
                int v = std::clamp(work[c][y][x], 0, 255);
                q[c] = scaled(v, rules.top[c]);
                // The error is measured in steps of 255 / top, in integers: top 31 gives step 8
                // and top 63 step 4, so 128 quantises to 16 × 8 and 32 × 4 with no error left.
                error[c] = v - q[c] * (255 / rules.top[c]);
            }
            picture.push_back(rules.pixel(q));
            // Best match quantises each pixel on its own and passes no error on.
            if (rules.best_match)
                continue;
            for (int c = 0; c < channels; c++) {
                auto &w = work[c];
                int e = error[c];
                if (rules.floyd_steinberg) {
                    // 7/16 right, 5/16 below, 3/16 below-left (skipped at the first column) and
                    // 1/16 below-right, each truncated separately, so part of e can be dropped.
                    w[y][x + 1] += 7 * e / 16;
                    w[y + 1][x] += 5 * e / 16;
                    if (x > 0)
                        w[y + 1][x - 1] += 3 * e / 16;
                    w[y + 1][x + 1] += e / 16;
                } else {
                    // The diagonal gets e - 2 × side, so the whole error is passed on: e = 5 gives
                    // 1, 1 and 3.
                    int side = 3 * e / 8;
                    w[y][x + 1] += side;
                    w[y + 1][x] += side;
                    w[y + 1][x + 1] += e - 2 * side;
                }
            }
        }
    return picture;
}

// ---------------------------------------------------------------------

// Every test starts without a cached X image, watches the converter's X
// images through the seam and frees them afterwards.
class Converter : public testing::Test {
  protected:
    void SetUp() override
    {
        // These environment variables are cleared so that no value from the caller's environment
        // reaches the context built by the test.
        for (const char *name : {"WRASTER_GAMMA", "WRASTER_GAMMA0", "WRASTER_COLOR_RESOLUTION",
                                 "WRASTER_COLOR_RESOLUTION0"})
            unsetenv(name);
        // Dropping the converter's cached X image makes the first conversion of every test ask the
        // seam for one.
        resetConvertCache();
        create_ximage_hook = observedCreateXImage;
        ximages_requested = 0;
        refuse_ximages = false;
    }
    void TearDown() override
    {
        // The cache is dropped before the X images it may hold are destroyed; context, display and
        // server then go in the reverse of the order start made them.
        resetConvertCache();
        create_ximage_hook = RCreateXImage;
        for (auto &[context, ximage] : ximages_made)
            RDestroyXImage(context, ximage);
        ximages_made.clear();
        releaseContext(context);
        context = nullptr;
        if (display)
            XCloseDisplay(display);
        display = nullptr;
        server.reset();
    }
    // A fresh server, context and converter for the next case of a table.
    void restart(const VisualServer &visual)
    {
        // TearDown then SetUp gives each table case its own server, context and cache, with the
        // seam's counters back at zero.
        TearDown();
        SetUp();
        start(visual);
    }
    // Opens a server of this visual and builds the context on it.
    void start(const VisualServer &visual)
    {
        server = std::make_unique<ScopedXvfb>(visual.args);
        display = openVisual(*server, visual);
        // An ASSERT here returns only from start, so the tests check context again after calling
        // it.
        ASSERT_NE(display, nullptr);
        context = myRCreateContext(display, 0);
        ASSERT_NE(context, nullptr);
    }
    Pixmap filledPixmap(int width, int height, unsigned long pixel)
    {
        Pixmap pixmap = XCreatePixmap(display, context->drawable, width, height, context->depth);
        XGCValues values;
        values.foreground = pixel;
        // Filling with a known pixel lets the tests see which parts of the pixmap the converter
        // left alone.
        GC gc = XCreateGC(display, pixmap, GCForeground, &values);
        XFillRectangle(display, pixmap, gc, 0, 0, width, height);
        XFreeGC(display, gc);
        return pixmap;
    }

    std::unique_ptr<ScopedXvfb> server;
    Display *display = nullptr;
    RContext *context = nullptr;
};

struct PictureCase {
    const char *name;
    VisualServer visual;
    int width, height;
    std::function<RImage *(int width, int height)> image;
    int render_mode; // -1: as the context chose
};

// GoogleTest prints a parameter by its case name.
void PrintTo(const PictureCase &c, std::ostream *out)
{
    *out << c.name;
}

RImage *noise(int width, int height)
{
    return noiseImage(width, height, 1234567u);
}

// Covers each visual class, both rendering modes, noise and gradients, single rows, and a 71-pixel
// width with only 5 rows.
const PictureCase picture_cases[] = {
    {"TrueColor24BestMatch", TRUE_COLOR_24, 64, 64, noise, -1},
    {"TrueColor24Dithered", TRUE_COLOR_24, 64, 64, noise, RDitheredRendering},
    {"TrueColor16Noise", TRUE_COLOR_16, 64, 64, noise, -1},
    {"TrueColor16Gradient", TRUE_COLOR_16, 64, 64, gradientImage, -1},
    {"TrueColor16OneRow", TRUE_COLOR_16, 64, 1, gradientImage, -1},
    {"TrueColor16BestMatch", TRUE_COLOR_16, 64, 64, gradientImage, RBestMatchRendering},
    {"PseudoColorNoise", PSEUDO_COLOR_8, 64, 64, noise, -1},
    {"PseudoColorGradient", PSEUDO_COLOR_8, 64, 64, gradientImage, -1},
    {"PseudoColorWidest", PSEUDO_COLOR_8, 71, 5, noise, -1},
    {"PseudoColorOneRow", PSEUDO_COLOR_8, 64, 1, gradientImage, -1},
    {"PseudoColorBestMatch", PSEUDO_COLOR_8, 64, 64, gradientImage, RBestMatchRendering},
    {"StaticColorNoise", STATIC_COLOR_8, 64, 64, noise, -1},
    {"GrayScaleNoise", GRAY_SCALE_8, 64, 64, noise, -1},
    {"GrayScaleGradient", GRAY_SCALE_8, 64, 64, gradientImage, -1},
    {"GrayScaleOneRow", GRAY_SCALE_8, 64, 1, gradientImage, -1},
    {"StaticGrayBestMatch", STATIC_GRAY_8, 64, 64, noise, -1},
    {"StaticGrayDithered", STATIC_GRAY_8, 64, 64, gradientImage, RDitheredRendering},
};

// Adds GetParam to the fixture, so each picture case still gets the clean cache and seam of SetUp.
class ConverterPicture : public Converter, public testing::WithParamInterface<PictureCase> {};

TEST_P(ConverterPicture, EveryPixelFollowsTheRules)
{
    const PictureCase &c = GetParam();
    start(c.visual);
    ASSERT_NE(context, nullptr);
    if (c.render_mode >= 0)
        context->attribs->render_mode = static_cast<RRenderingMode>(c.render_mode);
    RImage *image = c.image(c.width, c.height);

    // A bigger pixmap than the image: only its top-left corner is drawn.
    const int pixmap_width = c.width + 9, pixmap_height = c.height + 7;
    const unsigned long untouched = 1;
    Pixmap pixmap = filledPixmap(pixmap_width, pixmap_height, untouched);
    const Pixmap handle = pixmap;

    // Success returns 1 and draws into the caller's pixmap without replacing the handle.
    ASSERT_EQ(myRConvertImage(context, image, &pixmap), 1);
    EXPECT_EQ(pixmap, handle);

    std::vector<unsigned long> expected = expectedPicture(context, image);
    std::vector<unsigned long> got = readPixels(display, pixmap, pixmap_width, pixmap_height);
    // readPixels gives the whole pixmap row by row, pixmap_width values per row.
    ASSERT_EQ(got.size(), size_t(pixmap_width * pixmap_height));
    int wrong = 0;
    for (int y = 0; y < pixmap_height; y++)
        for (int x = 0; x < pixmap_width; x++) {
            bool inside = x < c.width && y < c.height;
            unsigned long want = inside ? expected[y * c.width + x] : untouched;
            unsigned long have = got[y * pixmap_width + x];
            // Every wrong pixel is counted, but only the first five are reported.
            if (have != want && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << have << ", wanted " << want;
        }
    EXPECT_EQ(wrong, 0);

    // On 24-bit TrueColor the picture is the image itself.
    if (c.visual.depth == 24)
        for (int i = 0; i < c.width * c.height; i++) {
            const unsigned char *p = image->data + 3 * i;
            ASSERT_EQ(got[(i / c.width) * pixmap_width + i % c.width], (p[0] << 16) | (p[1] << 8) | p[2]);
        }

    RReleaseImage(image);
    XFreePixmap(display, pixmap);
}

// Each instance is named after its case, so names must be unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(Paths, ConverterPicture, testing::ValuesIn(picture_cases),
                         [](const testing::TestParamInfo<PictureCase> &info) { return info.param.name; });

// Plain colours whose pixel follows from the tables alone.
TEST_F(Converter, SolidColoursGiveKnownPixels)
{
    struct SolidCase {
        VisualServer visual;
        unsigned char rgb[3];
        int palette_entry;  // the pixel of this palette entry, or
        unsigned long pixel; // this value when there is no palette
    };
    // Palette entries follow rulesFor: PseudoColor with cpc 3 puts white at 26 and red at 18,
    // StaticGray red is luminance 76, GrayScale white is its top level 26.
    const SolidCase cases[] = {
        {TRUE_COLOR_24, {1, 2, 3}, -1, 0x010203},
        {TRUE_COLOR_16, {255, 255, 255}, -1, 0xffff},                    // clamped at the top
        {TRUE_COLOR_16, {128, 128, 128}, -1, (16 << 11) | (32 << 5) | 16}, // steps 8 and 4 leave no error
        {TRUE_COLOR_16, {0, 0, 0}, -1, 0},
        {PSEUDO_COLOR_8, {255, 255, 255}, 26, 0},
        {PSEUDO_COLOR_8, {255, 0, 0}, 18, 0},
        {STATIC_COLOR_8, {0, 0, 0}, 0, 0},
        {STATIC_GRAY_8, {255, 0, 0}, 76, 0},
        {STATIC_GRAY_8, {255, 255, 255}, 255, 0},
        {GRAY_SCALE_8, {255, 255, 255}, 26, 0},
    };
    for (const SolidCase &c : cases) {
        SCOPED_TRACE(std::string(c.visual.name) + " " + std::to_string(c.rgb[0]) + "," + std::to_string(c.rgb[1]) +
                     "," + std::to_string(c.rgb[2]));
        restart(c.visual);
        ASSERT_NE(context, nullptr);
        RImage *image = solidImage(64, 64, c.rgb[0], c.rgb[1], c.rgb[2]);
        Pixmap pixmap = filledPixmap(64, 64, 1);
        ASSERT_EQ(myRConvertImage(context, image, &pixmap), 1);
        unsigned long want = c.palette_entry >= 0 ? context->colors[c.palette_entry].pixel : c.pixel;
        for (unsigned long have : readPixels(display, pixmap, 64, 64))
            ASSERT_EQ(have, want);
        RReleaseImage(image);
        XFreePixmap(display, pixmap);
    }
}

// At every tile size (-size) the run keeps one X image of the tile's size.
TEST_F(Converter, SecondConversionReusesTheXImageAndAllocatesNothing)
{
    // Each size gets a fresh server, so at 256 the first conversion must request a new X image of
    // that size.
    for (int size : {64, 256}) {
    SCOPED_TRACE(size);
    restart(TRUE_COLOR_16);
    ASSERT_NE(context, nullptr);
    RImage *image = noise(size, size);
    Pixmap pixmap = filledPixmap(size, size, 0);

    ASSERT_EQ(myRConvertImage(context, image, &pixmap), 1);
    EXPECT_EQ(ximages_requested, 1);
    ASSERT_FALSE(ximages_made.empty());
    EXPECT_EQ(ximages_made.back().second->image->width, size);
    EXPECT_EQ(ximages_made.back().second->image->height, size);
    std::vector<unsigned long> first = readPixels(display, pixmap, size, size);

    // Scribble over the pixmap so that the second picture must really be sent.
    Pixmap scribbled = pixmap;
    {
        XGCValues values;
        values.foreground = 0x1234;
        GC gc = XCreateGC(display, pixmap, GCForeground, &values);
        XFillRectangle(display, pixmap, gc, 0, 0, size, size);
        XFreeGC(display, gc);
    }
    // XSync waits until the server has done the fill, so its Xlib work is over before allocations
    // are counted and the second picture has to overwrite it.
    XSync(display, False);
#if COUNTS_ALLOCATIONS
    allocations = 0;
    counting_allocations = true;
#endif
    // Reusing the cached X image, the second conversion may not call malloc, calloc or realloc at
    // all.
    int done = myRConvertImage(context, image, &pixmap);
#if COUNTS_ALLOCATIONS
    counting_allocations = false;
    EXPECT_EQ(allocations, 0);
#endif
    ASSERT_EQ(done, 1);
    EXPECT_EQ(ximages_requested, 1);
    EXPECT_EQ(pixmap, scribbled);
    // The scribble is replaced by exactly the first picture.
    EXPECT_EQ(readPixels(display, pixmap, size, size), first);

    // A different picture through the same X image.
    RImage *other = gradientImage(size, size);
    ASSERT_EQ(myRConvertImage(context, other, &pixmap), 1);
    EXPECT_EQ(ximages_requested, 1);
    EXPECT_EQ(readPixels(display, pixmap, size, size), expectedPicture(context, other));

    RReleaseImage(image);
    RReleaseImage(other);
    XFreePixmap(display, pixmap);
    }
}

TEST_F(Converter, ResetForgetsTheXImage)
{
    start(TRUE_COLOR_24);
    ASSERT_NE(context, nullptr);
    RImage *image = noise(64, 64);
    Pixmap pixmap = filledPixmap(64, 64, 0);
    ASSERT_EQ(myRConvertImage(context, image, &pixmap), 1);
    // After the reset the converter holds no X image, so the second conversion asks again: two
    // requests in all.
    resetConvertCache();
    ASSERT_EQ(myRConvertImage(context, image, &pixmap), 1);
    EXPECT_EQ(ximages_requested, 2);
    RReleaseImage(image);
    XFreePixmap(display, pixmap);
}

TEST_F(Converter, MissingXImageIsReportedAndTriedAgain)
{
    struct FailureCase {
        VisualServer visual;
        const char *message;
    };
    // The stdout text expected on failure differs by visual class: grey, colour palette and
    // TrueColor each have their own.
    for (const FailureCase &c : {FailureCase{GRAY_SCALE_8, "error!\n"}, FailureCase{STATIC_GRAY_8, "error!\n"},
                                 FailureCase{PSEUDO_COLOR_8, "err psc\n"}, FailureCase{STATIC_COLOR_8, "err psc\n"},
                                 FailureCase{TRUE_COLOR_16, "err \n"}}) {
        SCOPED_TRACE(c.visual.name);
        restart(c.visual);
        ASSERT_NE(context, nullptr);
        RImage *image = noise(64, 64);
        Pixmap pixmap = filledPixmap(64, 64, 1);

        // The converter must return 0, leave RErrorCode as the seam set it, make one request and
        // leave every pixel at 1.
        refuse_ximages = true;
        RErrorCode = RERR_NONE;
        testing::internal::CaptureStdout();
        int done = myRConvertImage(context, image, &pixmap);
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(done, 0);
        EXPECT_EQ(RErrorCode, RERR_XERROR);
        EXPECT_EQ(ximages_requested, 1);
        for (unsigned long have : readPixels(display, pixmap, 64, 64))
            ASSERT_EQ(have, 1u);

        // A refused request is not cached, so the next conversion asks again, prints nothing and
        // draws the full picture.
        refuse_ximages = false;
        testing::internal::CaptureStdout();
        done = myRConvertImage(context, image, &pixmap);
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(done, 1);
        EXPECT_EQ(ximages_requested, 2);
        EXPECT_EQ(readPixels(display, pixmap, 64, 64), expectedPicture(context, image));
        RReleaseImage(image);
        XFreePixmap(display, pixmap);
    }
}

TEST_F(Converter, DirectColorIsNotConverted)
{
    start(DIRECT_COLOR_24);
    ASSERT_NE(context, nullptr);
    RImage *image = noise(64, 64);
    Pixmap pixmap = filledPixmap(64, 64, 1);
    // A sentinel error code shows that DirectColor returns 0 without setting RErrorCode,
    // requesting an X image, printing or drawing.
    RErrorCode = 12345;
    testing::internal::CaptureStdout();
    EXPECT_EQ(myRConvertImage(context, image, &pixmap), 0);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(RErrorCode, 12345);
    EXPECT_EQ(ximages_requested, 0);
    for (unsigned long have : readPixels(display, pixmap, 64, 64))
        ASSERT_EQ(have, 1u);
    RReleaseImage(image);
}

// The arguments are checked first to last, before anything else.
TEST(ConverterArguments, MissingArgumentStopsTheProgram)
{
    // The threadsafe style re-executes the test binary for each death statement, so the child does
    // not start as a fork of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A zeroed context is enough: each call dies on an argument check before the context is used.
    RContext context{};
    RImage *image = RCreateImage(1, 1, False);
    Pixmap pixmap = 0;
    // Each call has its first missing argument in a different place: with all three null the
    // context is reported, and once context and image are given, the pixmap.
    EXPECT_DEATH(myRConvertImage(nullptr, nullptr, nullptr), "context != NULL");
    EXPECT_DEATH(myRConvertImage(nullptr, image, &pixmap), "context != NULL");
    EXPECT_DEATH(myRConvertImage(&context, nullptr, nullptr), "image != NULL");
    EXPECT_DEATH(myRConvertImage(&context, image, nullptr), "pixmap != NULL");
    RReleaseImage(image);
}

} // namespace

// The globe renderer's per-frame cost.
//
//   bench_render                       Google Benchmark run
//   bench_render --frames=N [--zoom|--offset] [--size=S]
//                                      one set-up frame and N more, nothing else: a
//                                      driver for valgrind --tool=callgrind
//                                      --toggle-collect='renderGlobe()' (see
//                                      tools/callgrind_render.sh); the tile S
//                                      pixels a side (default 64)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "globe_scene.h"
#include "raster.h"
#include "shading.h"
#include "state.h"
#include "view.h"

namespace {

// The default picture: 360 x 180 day and night maps, zoom 1, centred,
// north up, the terminator across the disc.
void setUpDefaultScene(int size = 64)
{
    static const PixelImage day = makeNoiseMap(360, 180, 1);
    static const PixelImage night = makeNoiseMap(360, 180, 2);
    Scene scene;
    scene.day_map = day;
    scene.night_map = night;
    scene.light_level = 64;
    scene.sun_lat = 17.2;
    scene.sun_lon = 57.3;
    scene.lat = 20;
    scene.lon = 30;
    scene.size = size;
    setUpScene(scene);
    renderGlobe();
}

// A frame with a valid cache after a view change: what every refresh and
// every drag step costs.
void cachedFrame(benchmark::State &state)
{
    setUpDefaultScene();
    double lon = 30;
    for (auto _ : state) {
        lon += 0.25;
        setViewPosition(20, lon);
        renderGlobe();
        benchmark::DoNotOptimize(app.globe_pixels.data[3 * (32 + 64 * 32)]);
    }
}
BENCHMARK(cachedFrame)->Name("frame/cached_view_change");

// The same in the offset layout, which traces no mirror pixels.
void cachedOffsetFrame(benchmark::State &state)
{
    setUpDefaultScene();
    app.fun = 1;
    app.geometry_valid = 0;
    renderGlobe();
    double lon = 30;
    for (auto _ : state) {
        lon += 0.25;
        setViewPosition(20, lon);
        renderGlobe();
        benchmark::DoNotOptimize(app.globe_pixels.data[3 * (32 + 64 * 32)]);
    }
}
BENCHMARK(cachedOffsetFrame)->Name("frame/cached_view_change_offset");

// A frame after a zoom step: the image is cleared and every ray traced again.
void zoomFrame(benchmark::State &state)
{
    setUpDefaultScene();
    int step = 0;
    for (auto _ : state) {
        app.zoom = (step++ & 1) ? 1.0 : 1.06;
        updateZoomGeometry();
        renderGlobe();
        benchmark::DoNotOptimize(app.globe_pixels.data[3 * (32 + 64 * 32)]);
    }
}
BENCHMARK(zoomFrame)->Name("frame/after_zoom_change");

// The cached frame at each tile size (-size), with its cost a globe pixel:
// the frame should cost the same for each pixel on the globe at any size.
void cachedFrameAtSize(benchmark::State &state)
{
    setUpDefaultScene(static_cast<int>(state.range(0)));
    int globe_pixels = 0;
    for (unsigned char on : app.on_globe)
        globe_pixels += on;
    double lon = 30;
    for (auto _ : state) {
        lon += 0.25;
        setViewPosition(20, lon);
        renderGlobe();
        benchmark::DoNotOptimize(app.globe_pixels.data[0]);
    }
    state.counters["globe_pixels"] = globe_pixels;
    state.counters["per_globe_pixel"] =
        benchmark::Counter(static_cast<double>(globe_pixels), benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(cachedFrameAtSize)->Name("frame/cached_view_change_at_size")->Arg(64)->Arg(96)->Arg(128)->Arg(256);

// One pixel's map sampling and mix, over a spread of inputs on both sides
// of the terminator.
void shadeOnePixel(benchmark::State &state)
{
    setUpDefaultScene();
    constexpr int n = 1024;
    std::vector<double> lambda(n), psi(n), s(n);
    for (int i = 0; i < n; i++) {
        lambda[i] = -1.5 + 4.6 * i / n;
        psi[i] = -1.5 + 3.0 * ((i * 37) % n) / n;
        s[i] = -1 + 2.0 * ((i * 101) % n) / n;
    }
    int i = 0;
    for (auto _ : state) {
        Color c = shadePixel(lambda[i], psi[i], s[i]);
        benchmark::DoNotOptimize(c);
        i = (i + 1) & (n - 1);
    }
}
BENCHMARK(shadeOnePixel)->Name("shadePixel");

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        if (strncmp(argv[i], "--frames=", 9) == 0) {
            int frames = atoi(argv[i] + 9);
            const char *mode = "";
            int size = 64;
            for (int j = i + 1; j < argc; j++) {
                if (strncmp(argv[j], "--size=", 7) == 0)
                    size = atoi(argv[j] + 7);
                else
                    mode = argv[j];
            }
            bool zoom = strcmp(mode, "--zoom") == 0;
            setUpDefaultScene(size);
            int globe_pixels = 0;
            for (unsigned char on : app.on_globe)
                globe_pixels += on;
            fprintf(stderr, "globe pixels: %d\n", globe_pixels);
            if (strcmp(mode, "--offset") == 0) {
                app.fun = 1;
                app.geometry_valid = 0;
                setViewPosition(20, 30);
                renderGlobe();
            }
            for (int f = 0; f < frames; f++) {
                if (zoom) {
                    app.zoom = (f & 1) ? 1.0 : 1.06;
                    updateZoomGeometry();
                } else {
                    setViewPosition(20, 30 + 0.25 * (f + 1));
                }
                renderGlobe();
            }
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

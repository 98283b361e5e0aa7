// The tile's outline at every size: the built-in masks at 64, the shapes'
// own geometry elsewhere.
#include <gtest/gtest.h>

#include <vector>

#include "artwork.h"
#include "shape.h"

namespace {

int insideCount(const std::vector<unsigned char> &bitmap, int size)
{
    int n = 0;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            n += shapeBit(bitmap.data(), size, x, y);
    return n;
}

} // namespace

TEST(TileShape, At64IsTheBuiltInMask)
{
    for (int border : {0, 1, 2}) {
        std::vector<unsigned char> shape = tileShape(border, 64);
        ASSERT_EQ(shape.size(), 512u);
        EXPECT_EQ(shape, std::vector<unsigned char>(builtInShape(border), builtInShape(border) + 512)) << border;
    }
}

// The geometry the other sizes are drawn from is the built-in masks' own:
// at 64 it misses only their few stray pixels.
TEST(TileShape, TheGeometryIsTheBuiltInMasksOwn)
{
    for (int border : {0, 1, 2}) {
        int differing = 0;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
                differing += shapeAt(border, 64, x, y) != shapeBit(builtInShape(border), 64, x, y);
        EXPECT_LE(differing, 4) << border;
    }
}

// At any other size the shape is the same, grown, and as symmetric as its
// geometry: the disc fills the middle row and column, the square keeps its
// inset, the cushion its cut corners.
TEST(TileShape, GrowsWithTheTileAndStaysSymmetric)
{
    for (int size : {65, 96, 97, 128, 200, 256}) {
        const double k = size / 64.0;
        for (int border : {0, 1, 2}) {
            std::vector<unsigned char> shape = tileShape(border, size);
            ASSERT_EQ(shape.size(), static_cast<size_t>((size + 7) / 8 * size));
            double expected = insideCount(tileShape(border, 64), 64) * k * k;
            EXPECT_NEAR(insideCount(shape, size), expected, expected * 0.03) << size << " border " << border;
            for (int y = 0; y < size; y++)
                for (int x = 0; x < size; x++) {
                    bool in = shapeBit(shape.data(), size, x, y);
                    ASSERT_EQ(in, shapeBit(shape.data(), size, size - 1 - x, y)) << size << " " << x << "," << y;
                    ASSERT_EQ(in, shapeBit(shape.data(), size, x, size - 1 - y)) << size << " " << x << "," << y;
                    ASSERT_EQ(in, shapeBit(shape.data(), size, y, x)) << size << " " << x << "," << y;
                }
        }
        const int middle = size / 2;
        std::vector<unsigned char> disc = tileShape(1, size), square = tileShape(2, size), cushion = tileShape(0, size);
        EXPECT_TRUE(shapeBit(disc.data(), size, 0, middle) && shapeBit(disc.data(), size, size - 1, middle));
        EXPECT_FALSE(shapeBit(disc.data(), size, 0, 0));
        int inset = static_cast<int>(4 * k);
        EXPECT_FALSE(shapeBit(square.data(), size, inset - 1, middle)) << size;
        EXPECT_TRUE(shapeBit(square.data(), size, inset + 1, middle)) << size;
        EXPECT_TRUE(shapeBit(cushion.data(), size, 0, middle));
        EXPECT_FALSE(shapeBit(cushion.data(), size, static_cast<int>(2 * k), static_cast<int>(2 * k))) << size;
    }
}

// The size of the debris tile-mask texture: one texel per 16 x 16 tile of the output, the last
// column and row partly outside it, plus the row of floor-shadow casters.
#include "debris/debris_bins.h"

#include <gtest/gtest.h>

#include <climits>

using namespace orvo;

TEST(DebrisBinsSize, OneTexelPerTileAndTheCastersRow) {
    struct Case {
        int w, h;
        Size want;
    } const cases[] = {
        {1920, 1080, {120, 69}},  // 67.5 rows of tiles: the last sticks out
        {16, 16, {1, 2}},
        {17, 15, {2, 2}},
        {1, 1, {1, 2}},
        {0, 0, {1, 2}},  // a host that draws nothing still gets a texture it can allocate
        {-4, 9, {1, 2}},
        {INT_MAX, INT_MAX, {INT_MAX / 16 + 1, INT_MAX / 16 + 2}},  // refused at allocation, not overflowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(debrisBinsSize(c.w, c.h), c.want);
    }
}

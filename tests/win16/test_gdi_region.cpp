// Region arithmetic against a plain pixel model, and the rectangle helpers.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"

using w16::gdi::Region;

namespace {

constexpr int kSize = 24;  // the model covers -2..21 in both directions
constexpr int kLow = -2;

using Model = std::array<std::array<bool, kSize>, kSize>;

void ModelApply(Model& m, const RECT& r, const std::function<bool(bool, bool)>& op) {
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int px = x + kLow, py = y + kLow;
            const bool in = px >= r.left && px < r.right && py >= r.top && py < r.bottom;
            m[y][x] = op(m[y][x], in);
        }
}

// The region covers exactly the model's pixels, its rectangles do not overlap,
// and its bounds are the tightest box round them.
void ExpectMatches(const Region& region, const Model& m, const std::string& what) {
    int covered = 0;
    RECT box{1000, 1000, -1000, -1000};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int px = x + kLow, py = y + kLow;
            ASSERT_EQ(region.contains(px, py), m[y][x]) << what << " at " << px << "," << py;
            if (m[y][x]) {
                ++covered;
                box = RECT{std::min(box.left, px), std::min(box.top, py), std::max(box.right, px + 1),
                           std::max(box.bottom, py + 1)};
            }
        }
    int area = 0;
    for (const RECT& r : region.rects()) {
        EXPECT_LT(r.left, r.right) << what;
        EXPECT_LT(r.top, r.bottom) << what;
        area += (r.right - r.left) * (r.bottom - r.top);
    }
    EXPECT_EQ(area, covered) << what << ": rectangles overlap";
    EXPECT_EQ(region.empty(), covered == 0) << what;
    const RECT b = region.bounds();
    if (covered == 0) {
        EXPECT_TRUE(IsRectEmpty(&b)) << what;
    } else {
        EXPECT_TRUE(EqualRect(&b, &box)) << what << ": bounds " << b.left << "," << b.top << "," << b.right << ","
                                         << b.bottom;
    }
}

}  // namespace

TEST(Region, ArithmeticMatchesAPixelModel) {
    enum Op { Add, Subtract, Intersect };
    struct Step {
        Op op;
        RECT r;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"one rectangle", {{Add, {2, 2, 6, 5}}}},
        {"empty rectangles add nothing", {{Add, {5, 5, 5, 9}}, {Add, {3, 3, 1, 8}}}},
        {"overlapping unions stay disjoint", {{Add, {0, 0, 10, 10}}, {Add, {5, 5, 15, 15}}, {Add, {2, 8, 18, 9}}}},
        {"adding a covered rectangle changes nothing", {{Add, {0, 0, 10, 10}}, {Add, {2, 2, 4, 4}}}},
        {"a hole in the middle", {{Add, {0, 0, 12, 12}}, {Subtract, {4, 4, 8, 8}}}},
        {"subtracting past every edge", {{Add, {3, 3, 9, 9}}, {Subtract, {-2, -2, 21, 21}}}},
        {"subtract then add back", {{Add, {0, 0, 10, 4}}, {Subtract, {3, 0, 6, 4}}, {Add, {2, 1, 7, 3}}}},
        {"intersection", {{Add, {0, 0, 10, 10}}, {Add, {12, 0, 16, 4}}, {Intersect, {5, 2, 14, 20}}}},
        {"disjoint intersection empties it", {{Add, {0, 0, 4, 4}}, {Intersect, {6, 6, 9, 9}}}},
        {"negative coordinates", {{Add, {-2, -2, 3, 3}}, {Subtract, {-1, -1, 0, 0}}}},
    };
    for (const Case& c : cases) {
        Region region;
        Model model{};
        for (const Step& s : c.steps) {
            switch (s.op) {
            case Add:
                region.add(s.r);
                ModelApply(model, s.r, [](bool was, bool in) { return was || in; });
                break;
            case Subtract:
                region.subtract(s.r);
                ModelApply(model, s.r, [](bool was, bool in) { return was && !in; });
                break;
            case Intersect:
                region.intersect(s.r);
                ModelApply(model, s.r, [](bool was, bool in) { return was && in; });
                break;
            }
        }
        ExpectMatches(region, model, c.name);
    }
}

TEST(Region, IntersectWithRegionAndOffset) {
    Region a(RECT{0, 0, 10, 10});
    a.subtract(RECT{3, 3, 6, 6});
    Region b(RECT{4, -2, 14, 5});
    b.add(RECT{-2, 8, 2, 12});
    a.intersect(b);

    Model model{};
    ModelApply(model, RECT{0, 0, 10, 10}, [](bool, bool in) { return in; });
    ModelApply(model, RECT{3, 3, 6, 6}, [](bool was, bool in) { return was && !in; });
    Model other{};
    ModelApply(other, RECT{4, -2, 14, 5}, [](bool, bool in) { return in; });
    ModelApply(other, RECT{-2, 8, 2, 12}, [](bool was, bool in) { return was || in; });
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) model[y][x] = model[y][x] && other[y][x];
    ExpectMatches(a, model, "region with region");

    a.offset(3, -1);
    Model moved{};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (model[y][x] && x + 3 < kSize && y - 1 >= 0) moved[y - 1][x + 3] = true;
    ExpectMatches(a, moved, "offset");
}

std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(Rect, HelpersFollowThePlatformsRules) {
    const RECT a{0, 0, 10, 10}, b{5, 5, 20, 8}, far{30, 30, 40, 40}, empty{7, 7, 7, 30};
    RECT out;
    EXPECT_TRUE(IntersectRect(&out, &a, &b));
    EXPECT_EQ(Show(out), "5,5,10,8");

    out = RECT{1, 2, 3, 4};
    EXPECT_FALSE(IntersectRect(&out, &a, &far));
    EXPECT_TRUE(IsRectEmpty(&out)) << "a failed intersection leaves an empty rectangle";

    EXPECT_TRUE(UnionRect(&out, &empty, &b));
    EXPECT_EQ(Show(out), Show(b)) << "an empty rectangle adds nothing to a union";
    EXPECT_TRUE(UnionRect(&out, &a, &far));
    EXPECT_EQ(Show(out), "0,0,40,40");
    EXPECT_FALSE(UnionRect(&out, &empty, &empty));

    EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
    EXPECT_FALSE(PtInRect(&a, POINT{10, 5})) << "right and bottom edges are outside";
    EXPECT_FALSE(PtInRect(&a, POINT{5, 10}));

    RECT r{2, 2, 4, 4};
    InflateRect(&r, 2, -1);
    EXPECT_EQ(Show(r), "0,3,6,3");
    EXPECT_TRUE(IsRectEmpty(&r));
    OffsetRect(&r, -3, 5);
    EXPECT_EQ(Show(r), "-3,8,3,8");
}

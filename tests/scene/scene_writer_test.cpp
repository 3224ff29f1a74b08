/*
 * Turns scenes into text with formatScene, parses that text again and expects the same scene, with
 * coordinates, radii and measurements equal bit for bit. The scenes come from sample files, from
 * doubles that are hard to print and from one whose N is raised after parsing. A last check
 * compares the text itself, for a scene without measurements.
 */
#include "scene/scene_file.h"
#include "scene/scene_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {

// Equal bit for bit: −0 differs from 0 here.
void expectSameDoubles(const std::vector<double>& a, const std::vector<double>& b, const char* what)
{
    // Stops on unequal lengths, since the loop could index b past its end; only this helper
    // returns, so the caller goes on to the next list.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(double)), 0) << what << "[" << i << "]: " << a[i] << " vs " << b[i];
}

void expectSameScene(const Scene& a, const Scene& b)
{
    EXPECT_EQ(a.N, b.N);
    EXPECT_EQ(a.FF, b.FF);
    expectSameDoubles(a.XTL, b.XTL, "XTL");
    expectSameDoubles(a.YTL, b.YTL, "YTL");
    expectSameDoubles(a.XTR, b.XTR, "XTR");
    expectSameDoubles(a.YTR, b.YTR, "YTR");
    expectSameDoubles(a.XR, b.XR, "XR");
    expectSameDoubles(a.YR, b.YR, "YR");
    expectSameDoubles(a.RR, b.RR, "RR");
    if (a.hasMeasurements())
        expectSameDoubles(a.WR, b.WR, "WR");
}

TEST(SceneWriter, SampleScenesReadBackTheSame)
{
    for (const char* name : {"small.txt", "measured.txt", "large.txt"}) {
        const Scene s = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / name, name);
        expectSameScene(parseScene(formatScene(s), "saved"), s);
    }
}

TEST(SceneWriter, AwkwardValuesReadBackTheSame)
{
    Scene s;
    // Rows 0 to 2, so WR holds three values while each boundary list holds two points.
    s.N = 2;
    s.FF = 1;
    s.XTL = {1e-310, -0.0};
    s.YTL = {0, 2};
    // 0.1 + 0.2 is 0.30000000000000004: printed with 15 digits it would come back as 0.3, a
    // different double.
    s.XTR = {1e300, 0.1 + 0.2};
    s.YTR = {0, 2};
    s.XR = {std::numeric_limits<double>::denorm_min(), -1.5};
    s.YR = {std::numeric_limits<double>::max(), 123456789012345678.0};
    s.RR = {-0.0, 2.5e-5};
    s.WR = {0.30000000000000004, -0.0, 7};
    s.fitRows();
    expectSameScene(parseScene(formatScene(s), "saved"), s);
}

TEST(SceneWriter, ARaisedNKeepsItsMeasuredZeros)
{
    Scene s = parseScene("2 2 2 1 1\n0 0 0 2\n5 0 5 2\n2.5 1 1\n1 2 3\n", "s");
    s.N = 4;  // as the editor raises it
    s.XTL.push_back(0);
    s.YTL.push_back(4);
    s.fitRows();
    const Scene back = parseScene(formatScene(s), "saved");
    EXPECT_EQ(back.N, 4);
    EXPECT_EQ(back.WR, (std::vector<double>{1, 2, 3, 0, 0}));
    // Without measurements none are written, and FF stays as it was.
    Scene two = parseScene("1 1 1 0 2\n0 0\n5 0\n", "s");
    EXPECT_EQ(formatScene(two), "1 1 1 0 2\n0 0\n5 0\n");
}

}  // namespace

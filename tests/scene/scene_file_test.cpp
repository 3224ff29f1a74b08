/*
 * Checks how scene text becomes a Scene and how unusable input is refused. The text is a run of
 * values: N, the two boundary point counts, the source count and a flag, then x y pairs for the
 * left and the right boundary, then x, y and radius for each source, and with flag 1 a measurement
 * for each row from 0 to N. parseScene is tested on strings, readSceneFile on real paths. Both
 * report failure by throwing SceneFileError, which carries the file name, line, column and fault
 * that the tests compare.
 */
#include "scene/scene_file.h"
#include "words/scene_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// N is 2, with left points (0, 0) and (0, 2), right points (5, 0) and (5, 2), one source at (2.5,
// 1) with radius 1, and no measurements.
const char* const kComplete = "2 2 2 1 0\n0 0 0 2\n5 0 5 2\n2.5 1 1\n";

TEST(SceneFile, ReadsACompleteScene)
{
    const Scene s = parseScene(kComplete, "t.txt");
    EXPECT_EQ(s.N, 2);
    EXPECT_EQ(s.TL(), 2);
    EXPECT_EQ(s.TR(), 2);
    EXPECT_EQ(s.M(), 1);
    EXPECT_EQ(s.FF, 0);
    EXPECT_EQ(s.XTL, (std::vector<double>{0, 0}));
    EXPECT_EQ(s.YTL, (std::vector<double>{0, 2}));
    EXPECT_EQ(s.XTR, (std::vector<double>{5, 5}));
    EXPECT_EQ(s.YTR, (std::vector<double>{0, 2}));
    EXPECT_EQ(s.XR, (std::vector<double>{2.5}));
    EXPECT_EQ(s.YR, (std::vector<double>{1}));
    EXPECT_EQ(s.RR, (std::vector<double>{1}));
    EXPECT_FALSE(s.hasMeasurements());
    EXPECT_TRUE(s.WR.empty());
    EXPECT_TRUE(s.WX.empty());
    // The per-row arrays are sized by the parse already, to N + 1 = 3 entries for rows 0 to 2.
    EXPECT_EQ(s.GL.size(), 3u);
    EXPECT_EQ(s.GR.size(), 3u);
    EXPECT_EQ(s.PX.size(), 3u);
}

TEST(SceneFile, LineStructureCarriesNoMeaning)
{
    const Scene a = parseScene(kComplete, "a");
    const Scene b = parseScene("2 2 2 1 0 0 0 0 2 5 0 5 2 2.5 1 1", "b");
    const Scene c = parseScene("2\r\n2\r\n2\r\n1\r\n0\r\n0\r\n0\r\n0\r\n2\r\n5\r\n0\r\n5\r\n2\r\n2.5\r\n1\r\n1", "c");
    // Tabs, a vertical tab, a form feed, empty lines and a trailing space separate values just as
    // spaces do.
    const Scene d = parseScene("\t 2 \t2\v2\f1 0\n\n\n0 0 0 2 5 0 5 2 2.5 1 1 \n", "d");
    for (const Scene* s : {&b, &c, &d}) {
        EXPECT_EQ(s->N, a.N);
        EXPECT_EQ(s->XTL, a.XTL);
        EXPECT_EQ(s->YTR, a.YTR);
        EXPECT_EQ(s->XR, a.XR);
        EXPECT_EQ(s->RR, a.RR);
    }
}

TEST(SceneFile, MeasurementsOnlyWithFlagOneAndTrailingTokensIgnored)
{
    // N = 2 asks for exactly three measurements, so reading stops after -2 and the word behind it
    // does no harm.
    const Scene m = parseScene("2 2 2 1 1  0 0 0 2  5 0 5 2  2.5 1 1  0.5 1e-3 -2  junk 7", "m");
    EXPECT_TRUE(m.hasMeasurements());
    EXPECT_EQ(m.WR, (std::vector<double>{0.5, 0.001, -2}));
    EXPECT_EQ(m.WX.size(), 3u);

    // Any flag but 1 means no measurements: the values after the sources are not read.
    const Scene two = parseScene("2 2 2 1 2  0 0 0 2  5 0 5 2  2.5 1 1  0.5 abc", "two");
    EXPECT_FALSE(two.hasMeasurements());
    EXPECT_TRUE(two.WR.empty());
}

TEST(SceneFile, AcceptsUnusualButUsableScenes)
{
    // No sources, a single row, unsorted boundary, a negative radius, all number forms.
    const Scene s = parseScene("0 2 1 0 0   1. 5   -.5 +2e0   3E+1 0", "u");
    EXPECT_EQ(s.N, 0);
    EXPECT_EQ(s.M(), 0);
    EXPECT_EQ(s.XTL, (std::vector<double>{1.0, -0.5}));
    EXPECT_EQ(s.YTL, (std::vector<double>{5, 2}));
    EXPECT_EQ(s.XTR, (std::vector<double>{30}));
    const Scene neg = parseScene("1 1 1 1 0 0 0 1 0 0.5 0.5 -2", "n");
    EXPECT_EQ(neg.RR[0], -2);
    // A value too small for a double reads as it would from a stream: nearly 0.
    const Scene tiny = parseScene("1 1 1 0 0 1e-400 -2.5e-400 0.000001e-320 0", "t");
    EXPECT_EQ(tiny.XTL[0], 0.0);
    EXPECT_EQ(tiny.YTL[0], 0.0);
    // -0.0 equals 0.0, so the comparison above cannot see that the sign was kept.
    EXPECT_TRUE(std::signbit(tiny.YTL[0]));
    EXPECT_EQ(tiny.XTR[0], 0.0);
}

struct BadFile {
    const char* name;
    const char* text;
    int line;
    int column;
    const char* message;  // a part of the message that must be there
};

class MalformedSceneFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(MalformedSceneFile, IsRejectedWithPositionAndReason)
{
    const BadFile& bad = GetParam();
    try {
        parseScene(bad.text, "bad.txt");
        // Reached only if nothing was thrown; any other exception type also fails the test, as the
        // handler below does not catch it.
        FAIL() << "accepted " << bad.name;
    } catch (const SceneFileError& e) {
        EXPECT_EQ(e.file(), "bad.txt");
        EXPECT_EQ(e.line(), bad.line) << sceneFileErrorText(e);
        EXPECT_EQ(e.column(), bad.column) << sceneFileErrorText(e);
        // The fault text holds the reason alone; the full error text checked next must also name
        // the file.
        EXPECT_NE(sceneFaultText(e.fault()).find(bad.message), std::string::npos) << sceneFileErrorText(e);
        EXPECT_NE(sceneFileErrorText(e).find("bad.txt"), std::string::npos);
    }
}

// Counts are refused at their own position, before the values they announce: a million sources
// would need three million values, which so short a text cannot hold. N = 100000 fails in the same
// way only because flag 1 asks for 100001 measurements. Size is judged on the value, not on the
// exponent: -0.0005e312 is -5e308, beyond the largest double of about 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    SceneFile, MalformedSceneFile,
    ::testing::Values(BadFile{"empty", "", 1, 1, "ожидалось: N"},
                      BadFile{"ends in the left boundary", "2 2 2 1 0\n0 0 0", 2, 6, "y точки 2 левой границы"},
                      BadFile{"ends in the sources", "2 1 1 2 0 0 0 5 0\n1 1 1 2 2", 2, 10, "радиус источника 2"},
                      BadFile{"ends in the measurements", "2 1 1 0 1 0 0 5 0 0.1 0.2", 1, 26,
                              "замер радиации в строке 2"},
                      BadFile{"word for a number", "2 1 1 1 0\n0 0 5 0\nabc 1 1", 3, 1, "не число"},
                      BadFile{"number with a tail", "2 1 1 1 0 0 0 5 0 1.5x 1 1", 1, 19, "не число"},
                      BadFile{"comma decimal", "2 1 1 1 0 0 0 5 0 1,5 1 1", 1, 19, "не число"},
                      BadFile{"fraction for a count", "2 2.5 1 1 0", 1, 3, "не целое"},
                      BadFile{"exponent for a count", "1e1 1 1 1 0", 1, 1, "не целое"},
                      BadFile{"count overflows int", "99999999999 1 1 0 0", 1, 1, "слишком большое"},
                      BadFile{"negative N", "-1 1 1 0 0", 1, 1, "отрицательн"},
                      BadFile{"negative TL", "2 -1 1 0 0", 1, 3, "отрицательн"},
                      BadFile{"negative M", "2 1 1 -3 0 0 0 5 0", 1, 7, "отрицательн"},
                      BadFile{"left without points", "2 0 1 0 0 5 0", 1, 3, "левой границы нет"},
                      BadFile{"right without points", "2 1 0 0 0 0 0", 1, 5, "правой границы нет"},
                      BadFile{"absurd TL", "2 2000000000 1 0 0 0 0", 1, 3, "не поместится"},
                      BadFile{"absurd M", "2 1 1 1000000 0 0 0 5 0", 1, 7, "не поместится"},
                      BadFile{"absurd N with measurements", "100000 1 1 0 1 0 0 5 0 1", 1, 1, "не поместится"},
                      BadFile{"N beyond the limit", "2000000000 1 1 0 0 0 0 5 0", 1, 1, "слишком велико"},
                      BadFile{"infinite coordinate", "2 1 1 0 0 1e999 0 5 0", 1, 11, "пределы"},
                      BadFile{"huge coordinate", "2 1 1 0 0 -0.0005e312 0 5 0", 1, 11, "пределы"},
                      BadFile{"huge exponent", "2 1 1 0 0 1e99999999999999999999 0 5 0", 1, 11, "пределы"},
                      BadFile{"nan", "2 1 1 0 0 nan 0 5 0", 1, 11, "не число"},
                      BadFile{"utf-8 column", "2 1 1 1 0 0 0 5 0\nпять 1 1", 2, 1, "«пять»"},
                      BadFile{"column after utf-8", "2 1 1 1 0 0 0 5 0 \xD0\x96 x", 1, 19, "«Ж»"}),
    [](const auto& test) {
        // GoogleTest allows only letters, digits and underscores in these names, so "utf-8 column"
        // becomes "utf_8_column". Two names that differ only in other characters would clash.
        std::string n = test.param.name;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

TEST(SceneFile, FileThatCannotBeOpenedIsReported)
{
    const auto missing = std::filesystem::temp_directory_path() / "trassomer-no-such-file.txt";
    try {
        readSceneFile(missing, "no-such-file.txt");
        FAIL();
    } catch (const SceneFileError& e) {
        EXPECT_EQ(e.line(), 0);
        EXPECT_NE(sceneFaultText(e.fault()).find("не удалось открыть"), std::string::npos) << sceneFileErrorText(e);
    }
    // A folder exists but is no scene, and is refused with the same exception type.
    EXPECT_THROW(readSceneFile(std::filesystem::temp_directory_path(), "dir"), SceneFileError);
    // A device would be read forever.
    if (std::filesystem::exists("/dev/zero")) {
        try {
            readSceneFile("/dev/zero", "zero");
            FAIL();
        } catch (const SceneFileError& e) {
            EXPECT_NE(sceneFaultText(e.fault()).find("не обычный файл"), std::string::npos) << sceneFileErrorText(e);
        }
    }
}

TEST(SceneFile, HugeFileIsRefusedBeforeReading)
{
    const auto file = std::filesystem::temp_directory_path() / "trassomer-huge-scene.txt";
    // The file starts with a complete scene, so its size is the only reason to refuse it. The
    // stream closes at the end of the statement, before the file is resized.
    std::ofstream(file) << kComplete;
    std::filesystem::resize_file(file, kMaxSceneFileBytes + 1);  // sparse: costs no disk
    try {
        readSceneFile(file, "huge.txt");
        // Unlike FAIL, this does not return from the test, so the file is still removed below.
        ADD_FAILURE();
    } catch (const SceneFileError& e) {
        EXPECT_NE(sceneFaultText(e.fault()).find("слишком велик"), std::string::npos) << sceneFileErrorText(e);
    }
    std::filesystem::remove(file);
}

TEST(SceneFile, ReadsByNativePathWithAnyCharacters)
{
    // The u8 literals let the path convert from UTF-8 to the system's own form.
    const auto dir = std::filesystem::temp_directory_path() / u8"трассомер тест ✓";
    std::filesystem::create_directories(dir);
    const auto file = dir / u8"сцена №1.txt";
    std::ofstream(file) << kComplete;
    // The path opens the file; the second argument is the name that errors would show.
    const Scene s = readSceneFile(file, "сцена №1.txt");
    EXPECT_EQ(s.M(), 1);
    std::filesystem::remove_all(dir);
}

TEST(SceneFile, SampleScenesLoad)
{
    for (const char* name : {"small.txt", "measured.txt", "large.txt"}) {
        // Adds the file name to the message of a failed check in this pass of the loop.
        SCOPED_TRACE(name);
        // TRASSOMER_EXAMPLES has to be defined by the build as the folder of the sample scenes.
        const Scene s = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / name, name);
        EXPECT_GE(s.N, 2);
        EXPECT_GE(s.M(), 1);
    }
    // The large sample is also held to its exact size, so that a shortened file would be noticed.
    const Scene large = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "large.txt", "large");
    EXPECT_EQ(large.N, 300);
    EXPECT_EQ(large.M(), 60);
}

}  // namespace

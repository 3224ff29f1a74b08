// Hostile and absurd scene files, made by the test: each is refused with a clear
// message, or loaded and drawn with memory that grows by tens of bytes per value.
// None of them may take unbounded time: a load and a redraw are linear in the file.
#include "scene/scene_file.h"
#include "session/session.h"
#include "view/scene_view.h"
#include "words/scene_words.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The highest resident memory since the last reset, and the reset: the kernel keeps
// the mark, so large buffers that come and go within a step are still seen.
long residentPeakKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
// Large blocks always from and back to the system, and the free heap returned too,
// so that memory an earlier step freed is not reused unseen.
bool resetResidentPeak()
{
#ifdef M_MMAP_THRESHOLD
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::malloc_trim(0);
#endif
    std::ofstream("/proc/self/clear_refs") << "5";
    return residentPeakKiB() >= 0;
}

// Memory the sanitizers add (shadow, quarantine of freed blocks) is not the
// program's; their builds get a looser bound.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kSanitizerSlack = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr long kSanitizerSlack = 4;
#else
constexpr long kSanitizerSlack = 1;
#endif
#else
constexpr long kSanitizerSlack = 1;
#endif

std::string repeat(const std::string& s, int times)
{
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(times));
    for (int k = 0; k < times; ++k)
        out += s;
    return out;
}

// A corridor over rows 0 … N with the given boundaries and sources, no measurements.
std::string scene(int N, const std::string& left, int tl, const std::string& right, int tr, const std::string& sources,
                  int m)
{
    std::ostringstream out;
    out << N << ' ' << tl << ' ' << tr << ' ' << m << " 0\n" << left << '\n' << right << '\n' << sources << '\n';
    return out.str();
}

// Boundary points at heights between rows 0 and 1, rising: together they cover no row.
std::string pointsBetweenRows(double x, int count)
{
    std::ostringstream out;
    out.precision(17);
    for (int k = 0; k < count; ++k)
        out << x << ' ' << 0.25 + 0.5 * k / count << '\n';
    return out.str();
}

struct Hostile {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;  // writes the file, returns its path
    const char* refusal;                                // a part of the message, or nullptr: accepted
    long mostMiB;                                       // resident memory the load and a redraw may add
    std::function<void(const Session&, const SceneView&)> check = {};
};

fs::path write(const fs::path& dir, const char* name, const std::string& text)
{
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

const Hostile kHostile[] = {
    {"boundaries_covering_no_row",
     [](const fs::path& d) {
         // 100 001 rows, 200 000 points per side, none on a row: the row rule would
         // scan every point on every row (10^10 tests a pass).
         return write(
             d, "uncovered.txt",
             scene(100000, pointsBetweenRows(0, 200000), 200000, pointsBetweenRows(10, 200000), 200000, "5 5 1", 1));
     },
     nullptr, 80,
     [](const Session& s, const SceneView&) {
         // No row covered: every row takes the first point's x.
         EXPECT_EQ(s.scene().GL, std::vector<double>(100001, 0.0));
         EXPECT_EQ(s.scene().GR, std::vector<double>(100001, 10.0));
     }},
    {"a_million_sources",
     [](const fs::path& d) {
         return write(d, "million.txt",
                      scene(10, "0 0 0 10", 2, "10 0 10 10", 2, repeat("5 5 0.5\n", 1000000), 1000000));
     },
     nullptr, 100,
     [](const Session& s, const SceneView& v) {
         EXPECT_EQ(s.scene().M(), 1000000);
         // One series holds them all, three doubles a source: no outline copies.
         EXPECT_EQ(v.ch, 10 + 5);
         const Series& sources = v.chart[v.ch - 1];
         EXPECT_EQ(sources.radii.size(), 1000000u);
     }},
    {"too_many_sources",
     [](const fs::path& d) {
         return write(d, "many.txt", scene(10, "0 0 0 10", 2, "10 0 10 10", 2, repeat("5 5 1\n", 1000001), 1000001));
     },
     "M — число источников радиации = 1000001 — слишком много (не больше 1000000)", 20},
    {"too_many_boundary_points",
     [](const fs::path& d) {
         return write(d, "points.txt", scene(10, repeat("0 0\n", 1000001), 1000001, "10 0", 1, "", 0));
     },
     "TL — число точек левой границы = 1000001 — слишком много (не больше 1000000)", 20},
    {"counts_the_values_do_not_live_up_to",
     [](const fs::path& d) {
         // Counts the file's size allows, but one long token where the values should
         // be: refused after reading three points, with memory for three points.
         return write(d, "claims.txt", "10 1000000 1 1000000 0\n0 0 0 5 0 10 " + std::string(8000000, '7') + "x");
     },
     "не число", 12},
    {"infinite_radius_needs_no_allocation",
     [](const fs::path& d) { return write(d, "inf.txt", scene(4, "0 0 0 4", 2, "10 0 10 4", 2, "5 2 1e999", 1)); },
     "выходит за пределы", 10},
    {"radius_near_the_largest_double",
     [](const fs::path& d) { return write(d, "huge.txt", scene(4, "0 0 0 4", 2, "10 0 10 4", 2, "5 2 1e308", 1)); },
     nullptr, 20,
     [](const Session&, const SceneView& v) {
         EXPECT_GT(v.chart[0].shades.size(), 0u);  // the heat map stays
     }},
    {"byte_order_mark",
     [](const fs::path& d) {
         return write(d, "bom.txt",
                      "\xEF\xBB\xBF"
                      "2 2 2 1 0\n0 0 0 2\n5 0 5 2\n2.5 1 1\n");
     },
     nullptr, 10,
     [](const Session& s, const SceneView&) {
         EXPECT_EQ(s.scene().N, 2);
         EXPECT_EQ(s.scene().XR, std::vector<double>{2.5});
     }},
    {"escape_sequences_in_a_token",
     [](const fs::path& d) { return write(d, "esc.txt", "2 2 2 1 0\n0 0 0 2\n5 0 5 2\n\x1b[2J\x1b]0;x\x07 1 1\n"); },
     "«\\x1b[2J\\x1b]0;x\\x07» — не число", 10},
    {"byte_order_mark_inside",
     [](const fs::path& d) {
         return write(d, "bom2.txt",
                      "2 \xEF\xBB\xBF"
                      "2 2 1 0\n");
     },
     "«<U+FEFF>2» — не число", 10},
    {"a_pipe",
     [](const fs::path& d) {
         const fs::path p = d / "pipe";
         EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
         return p;  // nobody writes: a read would wait forever
     },
     "это не обычный файл", 10},
    {"a_folder", [](const fs::path& d) { return d; }, "это папка", 10},
    {"a_device", [](const fs::path&) { return fs::path("/dev/zero"); }, "это не обычный файл", 10},
    {"past_the_size_limit",
     [](const fs::path& d) {
         const fs::path p = write(d, "sparse.txt", "2 2 2 1 0\n");
         fs::resize_file(p, kMaxSceneFileBytes + 1);  // sparse: costs no disk
         return p;
     },
     "файл слишком велик (256 МиБ; не больше 256 МиБ)", 10},
};

class HostileScene : public ::testing::TestWithParam<Hostile> {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("trassomer-hostile-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_P(HostileScene, IsRefusedOrLoadedWithinBounds)
{
    const Hostile& h = GetParam();
    const fs::path path = h.make(m_dir);
    const bool measured = resetResidentPeak();
    const long before = residentKiB();
    Session session;
    std::optional<SceneView> view;
    try {
        session.load(path, "h.txt", 1);
        view = plot(session.scene());
        EXPECT_EQ(h.refusal, nullptr) << "accepted";
    } catch (const SceneFileError& e) {
        ASSERT_NE(h.refusal, nullptr) << sceneFileErrorText(e);
        EXPECT_NE(sceneFileErrorText(e).find(h.refusal), std::string::npos) << sceneFileErrorText(e);
        EXPECT_FALSE(session.loaded());
    }
    if (measured) {
        EXPECT_LE(residentPeakKiB() - before, h.mostMiB * 1024 * kSanitizerSlack) << "KiB added";
    }
    if (view && h.check)
        h.check(session, *view);
}

INSTANTIATE_TEST_SUITE_P(Scene, HostileScene, ::testing::ValuesIn(kHostile),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SceneText, ReadToItsEndWhateverSizeItClaimedButNeverPastTheLimit)
{
    // A file of the proc file system claims size 0 and still has bytes, like a file
    // that grows while it is read.
    const fs::path claimsNothing = "/proc/self/maps";
    if (!fs::exists(claimsNothing))
        GTEST_SKIP() << "no /proc";
    EXPECT_GT(readSceneText(claimsNothing, "maps").size(), 0u);
    try {
        readSceneText(claimsNothing, "maps", 100);
        FAIL() << "read past the limit";
    } catch (const SceneFileError& e) {
        EXPECT_NE(sceneFaultText(e.fault()).find("файл слишком велик (больше 100 байт)"), std::string::npos)
            << sceneFileErrorText(e);
    }
}

TEST(SceneText, FileNameIsShownEscaped)
{
    try {
        readSceneFile("/no/such/dir/scene.txt", "scene\x1b[2J.txt");
        FAIL();
    } catch (const SceneFileError& e) {
        EXPECT_EQ(e.file(), "scene\x1b[2J.txt");  // the name itself is kept
        EXPECT_EQ(sceneFileErrorText(e).find('\x1b'), std::string::npos) << sceneFileErrorText(e);
        EXPECT_NE(sceneFileErrorText(e).find("«scene\\x1b[2J.txt»"), std::string::npos) << sceneFileErrorText(e);
    }
}

TEST(SceneText, ProgressCanStopTheRead)
{
    const std::string text = scene(10, "0 0 0 10", 2, "10 0 10 10", 2, repeat("5 5 0.5\n", 300000), 300000);
    int reports = 0;
    const Scene whole = parseScene(text, "p", [&](int done, int total) {
        EXPECT_LE(done, total);
        ++reports;
    });
    EXPECT_EQ(whole.M(), 300000);
    EXPECT_GT(reports, 2);
    EXPECT_THROW(parseScene(text, "p", [](int, int) { throw Cancelled(); }), Cancelled);
}

}  // namespace

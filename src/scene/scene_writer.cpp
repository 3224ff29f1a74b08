/*
 * Builds the whole scene text in one string: the count line, then both boundaries and the sources
 * through one shared point loop, then any measurements. The parser reads the values in this same
 * order, so the two must change together.
 */
#include "scene/scene_writer.h"

#include <array>
#include <charconv>

namespace {

void appendNumber(std::string& out, double value)
{
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so 32 are enough and res.ec needs no check.
    std::array<char, 32> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);  // shortest round trip
    out.append(buf.data(), res.ptr);
}

void appendPoints(std::string& out, const std::vector<double>& xs, const std::vector<double>& ys,
                  const std::vector<double>* rs, const StopToken& stop)
{
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (i % 32768 == 0)
            stop.throwIfStopped();
        appendNumber(out, xs[i]);
        out += ' ';
        appendNumber(out, ys[i]);
        if (rs) {
            out += ' ';
            appendNumber(out, (*rs)[i]);
        }
        out += '\n';
    }
}

}  // namespace

std::string formatScene(const Scene& scene, const StopToken& stop)
{
    std::string out = std::to_string(scene.N) + ' ' + std::to_string(scene.TL()) + ' ' + std::to_string(scene.TR()) +
                      ' ' + std::to_string(scene.M()) + ' ' + std::to_string(scene.FF) + '\n';
    appendPoints(out, scene.XTL, scene.YTL, nullptr, stop);
    appendPoints(out, scene.XTR, scene.YTR, nullptr, stop);
    appendPoints(out, scene.XR, scene.YR, &scene.RR, stop);
    if (scene.hasMeasurements()) {
        for (int r = 0; r <= scene.N; ++r) {
            if (r % 32768 == 0)
                stop.throwIfStopped();
            if (r > 0)
                out += ' ';
            // Rows that WR does not reach are written as 0, because the parser expects exactly N +
            // 1 values.
            appendNumber(out, static_cast<std::size_t>(r) < scene.WR.size() ? scene.WR[r] : 0.0);
        }
        out += '\n';
    }
    return out;
}

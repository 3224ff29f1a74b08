#include "view/colour_map.h"

#include <algorithm>
#include <array>

namespace {

// Viridis (van der Walt, Smith, Firing; CC0) at every 16th of its 256 entries and the
// last, and straight lines between them.
constexpr std::array<Rgba, 17> kViridis{{
    {0x44, 0x01, 0x54, 255},
    {0x48, 0x18, 0x6a, 255},
    {0x47, 0x2d, 0x7b, 255},
    {0x42, 0x40, 0x86, 255},
    {0x3b, 0x52, 0x8b, 255},
    {0x33, 0x63, 0x8d, 255},
    {0x2c, 0x72, 0x8e, 255},
    {0x26, 0x82, 0x8e, 255},
    {0x21, 0x91, 0x8c, 255},
    {0x1f, 0xa0, 0x88, 255},
    {0x28, 0xae, 0x80, 255},
    {0x3f, 0xbc, 0x73, 255},
    {0x5e, 0xc9, 0x62, 255},
    {0x84, 0xd4, 0x4b, 255},
    {0xad, 0xdc, 0x30, 255},
    {0xd8, 0xe2, 0x19, 255},
    {0xfd, 0xe7, 0x25, 255},
}};

Rgba viridis(int shade)
{
    const int k = std::min(shade / 16, 15);
    const int from = k * 16, to = k == 15 ? 255 : from + 16;
    const int t = shade - from, span = to - from;
    auto mix = [&](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>((a * (span - t) + b * t + span / 2) / span);
    };
    const Rgba& a = kViridis[static_cast<std::size_t>(k)];
    const Rgba& b = kViridis[static_cast<std::size_t>(k) + 1];
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255};
}

}  // namespace

Rgba shadeColour(ColourMap map, int shade)
{
    shade = std::clamp(shade, 0, 255);
    // Yellow at 0, so that the boundaries, rows and circles keep the light ground
    // they are drawn for, and darker means more, as with the green.
    if (map == ColourMap::Viridis)
        return viridis(255 - shade);
    return named_colors::Green.withAlpha(shade);
}

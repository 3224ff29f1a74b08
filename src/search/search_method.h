#pragma once

#include <array>
#include <optional>
#include <string_view>

// How the route commands search: by differential evolution, as the program always
// has (reproducible from the seed, bit for bit), or by exact and provably good
// methods that draw no random numbers. The random route is the same under both.
enum class SearchMethod { Evolution, Optimal };

inline constexpr std::array<std::string_view, 2> kSearchMethodNames{"evolution", "optimal"};

inline std::string_view methodName(SearchMethod method)
{
    return kSearchMethodNames[static_cast<std::size_t>(method)];
}

inline std::optional<SearchMethod> methodFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kSearchMethodNames.size(); ++i)
        if (kSearchMethodNames[i] == name)
            return static_cast<SearchMethod>(i);
    return std::nullopt;
}

// A selector lists the methods in this order, evolution first. The method at an index;
// an index that names none (−1 when nothing is selected) is evolution, the default.
inline SearchMethod methodAtIndex(int index)
{
    return index == static_cast<int>(SearchMethod::Optimal) ? SearchMethod::Optimal : SearchMethod::Evolution;
}

inline int methodIndex(SearchMethod method)
{
    return static_cast<int>(method);
}

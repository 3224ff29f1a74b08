#pragma once

#include <exception>
#include <functional>

// Called by long work now and then with the work done so far out of total. The
// callback may throw Cancelled to stop the work; what was stopped changes nothing.
using Progress = std::function<void(int done, int total)>;

// A stage of longer work, heard by whole as the part from … to of 100 (nothing when
// whole is empty).
inline Progress progressPart(const Progress& whole, int from, int to)
{
    if (!whole)
        return {};
    return [=](int done, int total) {
        const long long part = static_cast<long long>(to - from) * done / (total > 0 ? total : 1);
        whole(from + static_cast<int>(part), 100);
    };
}

// The user stopped the work.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

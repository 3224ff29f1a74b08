#include "geometry/clearance.h"

#include "common/errors.h"

#include <cmath>
#include <limits>

void narrowBy(std::vector<double>& left, std::vector<double>& right, double clearance)
{
    if (!(clearance >= 0))
        throw ClearanceInvalid(clearance);
    if (clearance == 0)
        return;
    const std::size_t n = std::min(left.size(), right.size());
    // A row narrower than the clearance asks for: the first one, and the clearance the
    // narrowest open row gives.
    std::size_t first = n;
    double narrowest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        if (!(left[i] < right[i]))
            continue;  // closed: the search refuses it as such
        const double half = right[i] / 2 - left[i] / 2;
        narrowest = std::min(narrowest, half);
        if (!(half > clearance && left[i] + clearance < right[i] - clearance) && first == n)
            first = i;
    }
    if (first < n)
        throw ClearanceTooWide(static_cast<int>(first), clearance, narrowest);
    for (std::size_t i = 0; i < n; ++i) {
        left[i] += clearance;
        right[i] -= clearance;
    }
}

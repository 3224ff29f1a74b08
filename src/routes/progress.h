#pragma once

#include <exception>
#include <functional>

// Called by long work now and then with the work done so far out of total. The
// callback may throw Cancelled to stop the work; what was stopped changes nothing.
using Progress = std::function<void(int done, int total)>;

// The user stopped the work.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

#pragma once

#include <string>

// Numbers as the window shows them: general format with up to 15 significant
// digits (exponent form below 1e-4 and from 1e15, "E", at least two exponent
// digits), with the given decimal separator.
std::string windowNumber(double value, const std::string& decimalSeparator = ".");

// Numbers as the reports write them: %g with precision 6 in the C locale,
// whatever locale the process runs in.
std::string reportNumber(double value);

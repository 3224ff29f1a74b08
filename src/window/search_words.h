#pragma once

#include <QString>

#include <exception>
#include <optional>

// The window's words for why a search found nothing: a closed row, a row too narrow
// for the clearance, a turn limit no route keeps, a curve too large for the memory.
// None for anything else, which is no search's answer. Numbers are written as the
// window writes them, with the given decimal point.
std::optional<QString> searchFailureText(const std::exception& e, const QString& decimalPoint);

#pragma once

#include "common/stage.h"

#include <QString>

#include <exception>
#include <optional>

// The window's words for why a search found nothing: a closed row, a row too narrow
// for the clearance, a turn limit no route keeps, a curve too large for the memory, a
// route that failed the checks every answer passes.
// None for anything else, which is no search's answer. Numbers are written as the
// window writes them, with the given decimal point.
std::optional<QString> searchFailureText(const std::exception& e, const QString& decimalPoint);

// The window's words for the stage long work is at: «Строки 1200 из 3000», «Предел 5° из
// 11: программа по сетке». Limits are written with the given decimal point.
QString stageText(const Stage& stage, const QString& decimalPoint);

/*
 * Builds the Russian text for a scene file that cannot be used. The whole line is the file's name,
 * the place in it when there is one, and the reason; the reason is a sentence picked by the
 * fault's code and filled with the name of the field concerned, the offending token and the
 * numbers the fault carries. Nothing is kept between calls.
 */
#include "words/scene_words.h"

#include "text/visible_text.h"

#include <cstdio>
#include <cstring>

namespace {

// What the file should have held there: «y точки 2 левой границы».
std::string fieldText(SceneField field, long long index)
{
    // Used only by the fields that come in series; the header fields ignore the index.
    const std::string n = std::to_string(index);
    switch (field) {
    case SceneField::RowIndex: return "N — номер последней строки коридора";
    case SceneField::LeftCount: return "TL — число точек левой границы";
    case SceneField::RightCount: return "TR — число точек правой границы";
    case SceneField::SourceCount: return "M — число источников радиации";
    case SceneField::MeasuresFlag: return "FF — признак замеров радиации";
    case SceneField::MeasureCount: return "N + 1 — число замеров радиации";
    case SceneField::LeftX: return "x точки " + n + " левой границы";
    case SceneField::LeftY: return "y точки " + n + " левой границы";
    case SceneField::RightX: return "x точки " + n + " правой границы";
    case SceneField::RightY: return "y точки " + n + " правой границы";
    case SceneField::SourceX: return "x центра источника " + n;
    case SceneField::SourceY: return "y центра источника " + n;
    case SceneField::SourceRadius: return "радиус источника " + n;
    case SceneField::Measure: return "замер радиации в строке " + n;
    case SceneField::None: break;
    }
    return "файл сцены";
}

// From 1 MiB up, the integer division drops the remainder: 1572864 bytes read as "1 МиБ", while
// 1048575 are still given in bytes.
std::string inUnits(std::uintmax_t bytes)
{
    return bytes >= 1024 * 1024 ? std::to_string(bytes / (1024 * 1024)) + " МиБ" : std::to_string(bytes) + " байт";
}

}  // namespace

std::string sceneFaultText(const SceneFault& f)
{
    using enum SceneFault::Code;
    // These pieces are made before the code is looked at, so each case takes those it needs and
    // the rest go unused.
    const std::string what = fieldText(f.field, f.index);
    const std::string found = "«" + f.token + "»";
    const std::string count = std::to_string(f.count);
    const std::string limit = std::to_string(f.limit);
    // N is named by its letter alone in the count messages: −3 gives "N не может быть
    // отрицательным: -3", where another count is named by its full phrase.
    const bool isN = f.field == SceneField::RowIndex;
    switch (f.code) {
    case EndOfFile: return "файл кончился, а ожидалось: " + what;
    case NotInteger: return found + " — не целое число; ожидалось: " + what;
    case NotNumber: return found + " — не число; ожидалось: " + what;
    case IntegerTooLarge: return found + " — слишком большое целое число; ожидалось: " + what;
    case BeyondDoubles: return found + " выходит за пределы чисел двойной точности; ожидалось: " + what;
    case NegativeCount: return (isN ? std::string("N") : what) + " не может быть отрицательным: " + count;
    case CountBeyondFile: return what + " = " + count + " — столько значений в файле не поместится";
    case NoBoundaryPoints:
        // Any field other than LeftCount is told as the right wall.
        return f.field == SceneField::LeftCount ? "у левой границы нет ни одной точки (TL = 0)"
                                                : "у правой границы нет ни одной точки (TR = 0)";
    case CountTooLarge:
        return isN ? "N = " + count + " слишком велико (не больше " + limit + ")"
                   : what + " = " + count + " — слишком много (не больше " + limit + ")";
    case CannotOpen:
        // An error of 0 means no system reason came with the fault, and strerror(0) would describe
        // success.
        return std::string("не удалось открыть файл: ") + (f.error ? std::strerror(f.error) : "неизвестная ошибка");
    case TooLarge:
        // A size of 0 stands for a size that is not known, so only the limit is told.
        return f.size ? "файл слишком велик (" + inUnits(f.size) + "; не больше " + inUnits(f.limit) + ")"
                      : "файл слишком велик (больше " + inUnits(f.limit) + ")";
    case Folder: return "это папка, а не файл сцены";
    case NotRegularFile: return "это не обычный файл";
    case CannotRead:
        return f.error ? std::string("не удалось прочитать файл: ") + std::strerror(f.error)
                       : std::string("не удалось прочитать файл");
    case SourceOneBeyondFields: {
        const char* name = f.field == SceneField::SourceX   ? "x центра"
                           : f.field == SceneField::SourceY ? "y центра"
                                                            : "радиус";
        // Room enough: the longest "%.17g" form of a double, such as -1.7976931348623157e+308,
        // takes 24 characters and the closing zero. 17 significant digits tell any two doubles
        // apart.
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.17g", f.value);
        return std::string(name) + " источника 1 (" + shown +
               ") в поле из 15 значащих цифр округляется за наибольшее число; возьмите значение поменьше";
    }
    }
    return "файл сцены не читается";
}

std::string sceneFileErrorText(const SceneFileError& error)
{
    std::string text = "«" + visibleText(error.file()) + "»";
    if (error.line() > 0)
        text += ", строка " + std::to_string(error.line()) + ", столбец " + std::to_string(error.column());
    return text + ": " + sceneFaultText(error.fault());
}

#include "window/search_words.h"

#include "common/errors.h"
#include "text/number_text.h"

#include <cmath>

std::optional<QString> searchFailureText(const std::exception& e, const QString& decimalPoint)
{
    const auto number = [&](double v) { return QString::fromStdString(windowNumber(v, decimalPoint.toStdString())); };
    if (const auto* narrow = dynamic_cast<const ClearanceTooWide*>(&e))
        return QStringLiteral("Строка %2 слишком узка для отступа %3 от каждой стены. Отступ, который дают все "
                              "строки, — меньше %4: уменьшите «Отступ от стен».")
            .arg(narrow->row())
            .arg(number(narrow->clearance()), number(narrow->widest()));
    if (const auto* closed = dynamic_cast<const ClosedRow*>(&e))
        return QStringLiteral("Внутри коридора нет ни одного пути: на строке %1 коридор закрыт "
                              "(между левой и правой границей нет места).")
            .arg(closed->row());
    if (const auto* unreachable = dynamic_cast<const TurnLimitUnreachable*>(&e))
        return QStringLiteral("Ни один найденный путь не обходится поворотами не круче %1°: самый плавный путь "
                              "поворачивает на %2°. Поднимите предел «Наибольший поворот не более, °» хотя бы "
                              "до %2°.")
            .arg(number(unreachable->limitDeg()), number(std::ceil(unreachable->smallestDeg() * 100) / 100));
    if (const auto* memory = dynamic_cast<const MemoryBudgetExceeded*>(&e))
        return QStringLiteral("Кривая по стольким пределам поворота на этой сцене заняла бы больше памяти, чем "
                              "отведено одной команде (1 ГБ): здесь помещается не больше %1 пределов.")
            .arg(memory->most());
    return std::nullopt;
}

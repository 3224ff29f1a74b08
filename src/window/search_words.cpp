/*
 * Turns failed searches and progress stages into the Russian text the window shows.
 * searchFailureText tries the exception against each known failure type in turn and gives nothing
 * when none fits, so a caller can tell a search's answer from another error. stageText writes a
 * stage as its name with a counter, or, for a curve working at several limits, as one phrase per
 * limit; both forms take their names from stageName. No state is kept between calls, and the
 * decimal point comes from the caller.
 */
#include "window/search_words.h"

#include "common/errors.h"
#include "text/number_text.h"

#include <QStringList>

#include <cmath>

std::optional<QString> searchFailureText(const std::exception& e, const QString& decimalPoint)
{
    // Measured values go through this to get the caller's decimal point; rows and counts go to
    // arg() directly.
    const auto number = [&](double v) { return QString::fromStdString(windowNumber(v, decimalPoint.toStdString())); };
    // arg() fills the lowest-numbered marker still left, so starting at %2 works: the row takes
    // %2, then the two-string call fills %3 with the clearance and %4 with the widest one that
    // fits.
    if (const auto* narrow = dynamic_cast<const ClearanceTooWide*>(&e))
        return QStringLiteral("Строка %2 слишком узка для отступа %3 от каждой стены. Отступ, который дают все "
                              "строки, — меньше %4: уменьшите «Отступ от стен».")
            .arg(narrow->row())
            .arg(number(narrow->clearance()), number(narrow->widest()));
    if (const auto* closed = dynamic_cast<const ClosedRow*>(&e))
        return QStringLiteral("Внутри коридора нет ни одного пути: на строке %1 коридор закрыт "
                              "(между левой и правой границей нет места).")
            .arg(closed->row());
    // The smallest angle is rounded up to hundredths, 12.341 to 12.35: rounded down, the advised
    // limit would still be broken by the smoothest route.
    if (const auto* unreachable = dynamic_cast<const TurnLimitUnreachable*>(&e))
        return QStringLiteral("Ни один найденный путь не обходится поворотами не круче %1°: самый плавный путь "
                              "поворачивает на %2°. Поднимите предел «Наибольший поворот не более, °» хотя бы "
                              "до %2°.")
            .arg(number(unreachable->limitDeg()), number(std::ceil(unreachable->smallestDeg() * 100) / 100));
    if (const auto* memory = dynamic_cast<const MemoryBudgetExceeded*>(&e))
        return QStringLiteral("Кривая по стольким пределам поворота на этой сцене заняла бы больше памяти, чем "
                              "отведено одной команде (1 ГБ): здесь помещается не больше %1 пределов.")
            .arg(memory->most());
    if (const auto* overflow = dynamic_cast<const ResultNotFinite*>(&e)) {
        // A quantity not listed here falls through to the dose along the path, so a new one needs
        // its own branch or it is misnamed.
        const std::string& q = overflow->quantity();
        const QString what = q == "position"    ? QStringLiteral("положение точки")
                             : q == "radiation" ? QStringLiteral("радиация")
                             : q == "total"     ? QStringLiteral("суммарная радиация")
                             : q == "length"    ? QStringLiteral("длина")
                                                : QStringLiteral("доза вдоль пути");
        // A negative row drops the row phrase; the phrase carries its own leading space, so the
        // sentence closes up without it.
        return QStringLiteral("Маршрут не показан: %1%2 выходит за пределы чисел двойной точности. Координаты или "
                              "радиусы этой сцены слишком велики для расчёта; уменьшите их.")
            .arg(what, overflow->row() >= 0 ? QStringLiteral(" на строке %1").arg(overflow->row()) : QString());
    }
    if (const auto* unsound = dynamic_cast<const RouteNotSound*>(&e))
        return QStringLiteral("Поиск вернул путь, который не прошёл проверку%1, и он не показан. Это ошибка "
                              "программы: сообщите о ней, приложив файл сцены.")
            .arg(unsound->row() >= 0 ? QStringLiteral(" на строке %1").arg(unsound->row()) : QString());
    return std::nullopt;
}

namespace {

// There is no default case, so a compiler that warns about unhandled enumerators can point at a
// new code; a value outside the cases gives a null string.
QString stageName(StageCode code)
{
    switch (code) {
    case StageCode::SceneLeftPoints: return QStringLiteral("Точки левой границы");
    case StageCode::SceneRightPoints: return QStringLiteral("Точки правой границы");
    case StageCode::SceneSources: return QStringLiteral("Источники");
    case StageCode::SceneMeasures: return QStringLiteral("Замеры");
    case StageCode::Rows: return QStringLiteral("Строки");
    case StageCode::Generations: return QStringLiteral("Поколения");
    case StageCode::StartRoutes: return QStringLiteral("Начальные пути");
    case StageCode::PreparingRows: return QStringLiteral("Подготовка: строки");
    // The marker is left open here; stageText fills it with the stage's points.
    case StageCode::PreparingGrid: return QStringLiteral("Подготовка: сетка по %1 точек, строки");
    case StageCode::StepsProgramme: return QStringLiteral("Шаги между строками: программа");
    case StageCode::StepsAligning: return QStringLiteral("Шаги между строками: выравнивание");
    case StageCode::BendSweepPass: return QStringLiteral("Развёртка изгибов: проход");
    case StageCode::StraightLine: return QStringLiteral("Прямая линия");
    case StageCode::SecondDifferenceProgramme: return QStringLiteral("Программа: наименьшая вторая разность");
    case StageCode::RefiningProgrammes: return QStringLiteral("Уточнение: линейные программы, шаг");
    case StageCode::LimitStarting: return QStringLiteral("начало");
    case StageCode::HeadingProgramme: return QStringLiteral("программа по курсам");
    case StageCode::LowerBound: return QStringLiteral("нижняя граница");
    case StageCode::GridProgramme: return QStringLiteral("программа по сетке");
    case StageCode::KnotProgramme: return QStringLiteral("программа по узлам");
    case StageCode::SmoothestRoute: return QStringLiteral("самый плавный маршрут");
    case StageCode::RefiningHeadings: return QStringLiteral("уточнение: курсы около маршрута");
    case StageCode::RefiningLinearProgrammes: return QStringLiteral("уточнение: линейные программы");
    case StageCode::StraightRoute: return QStringLiteral("прямая");
    case StageCode::LimitDone: return QStringLiteral("готово");
    case StageCode::Limits: return QStringLiteral("Пределы: готово");
    }
    return {};
}

}  // namespace

QString stageText(const Stage& stage, const QString& decimalPoint)
{
    // With an empty list of limits this code takes the plain form below, name and counter.
    if (stage.code == StageCode::Limits && !stage.limits.empty()) {
        QStringList parts;
        for (const LimitUnderWay& limit : stage.limits) {
            // QString::number writes a point in any locale, hence the replacement: 7.5 becomes
            // "7,5" where the decimal point is a comma, and 5.0 is just "5".
            QString deg = QString::number(limit.limitDeg, 'g', 6);
            deg.replace(QLatin1Char('.'), decimalPoint);
            // The last arg() lands on whichever marker is left: %3 when the total is written
            // («Предел 5° из 11: …»), %2 when there is a single limit.
            parts << (stage.total > 1 ? QStringLiteral("Предел %1° из %2: %3").arg(deg).arg(stage.total)
                                      : QStringLiteral("Предел %1°: %2").arg(deg))
                         .arg(stageName(limit.stage));
        }
        return parts.join(QStringLiteral("; "));
    }
    QString text = stageName(stage.code);
    if (stage.code == StageCode::PreparingGrid)
        text = text.arg(stage.points);
    // A negative done means the stage has no counter; zero is a real count and is shown, as in
    // «Строки 0 из 3000».
    if (stage.done >= 0)
        text += QStringLiteral(" %1 из %2").arg(stage.done).arg(stage.total);
    return text;
}

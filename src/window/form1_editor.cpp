// The scene editor: adding points ("Добавить точку") and moving them ("Подвинуть точку").
// The rules are the session's; the handlers pass the fields on and show the result.
#include "window/form1.h"

#include "window/numeric_up_down.h"
#include "window/point_numbers.h"

#include "view/chart_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

Preview Form1::preview(const PointGroup& group)
{
    Preview p;
    p.shown = group.show->isChecked();
    p.x = group.x->valueAsDouble();
    p.y = group.y->valueAsDouble();
    p.r = group.r->valueAsDouble();
    p.circle = pointKindAt(selectedIndex(group.kind)) == PointKind::Source;
    return p;
}

std::optional<PointRef> Form1::moveTarget() const
{
    const auto kind = pointKindAt(selectedIndex(m_move.kind));
    if (!kind)
        return std::nullopt;
    return PointRef{*kind, selectedIndex(comboBox3)};
}

void Form1::button6_Click()
{
    if (m_session.addPoint(pointKindAt(selectedIndex(m_add.kind)), m_add.x->value(), m_add.y->value(),
                           m_add.r->value())) {
        plot();
        refreshPointList();
    }
    emit stateChanged();
}

void Form1::comboBox1_SelectedIndexChanged(int index)
{
    if (index < 0)
        return;
    m_add.r->setEnabled(pointKindAt(index) == PointKind::Source);
    plot();
}

void Form1::comboBox2_SelectedIndexChanged(int index)
{
    const auto kind = pointKindAt(index);
    if (!kind)
        return;
    const int count = m_session.pointCount(*kind);
    {
        // Refilling must neither select an entry by itself nor report one.
        const QSignalBlocker blocker(comboBox3);
        m_pointNumbers->setCount(count);
        comboBox3->setCurrentIndex(-1);
    }
    // A kind without points has nothing to show or store.
    m_move.x->setEnabled(count > 0);
    m_move.y->setEnabled(count > 0);
    m_move.r->setEnabled(count > 0 && kind == PointKind::Source);
    comboBox3->setCurrentIndex(0);
    plot();
}

// Each field the selection changes runs its own handler, which stores it and redraws.
void Form1::comboBox3_SelectedIndexChanged(int)
{
    const auto target = moveTarget();
    if (!target || !m_session.addresses(*target))
        return;
    const MoveFields fields = m_session.select(*target);
    m_move.x->setValue(fields.x);
    m_move.y->setValue(fields.y);
    if (target->kind == PointKind::Source)
        m_move.r->setValue(fields.r);
}

void Form1::numericUpDown6_ValueChanged()
{
    m_session.moveX(moveTarget(), m_move.x->value());
    plot();
    emit stateChanged();
}

void Form1::numericUpDown5_ValueChanged()
{
    // A refused y comes back as the point's own, which runs this handler once more.
    m_move.y->setValue(m_session.moveY(moveTarget(), m_move.y->value()));
    plot();
    emit stateChanged();
}

void Form1::numericUpDown4_ValueChanged()
{
    m_session.setRadius(moveTarget(), m_move.r->value());
    plot();
    emit stateChanged();
}

void Form1::numericUpDown1_ValueChanged()
{
    plot();
}
void Form1::numericUpDown2_ValueChanged()
{
    plot();
}
void Form1::numericUpDown3_ValueChanged()
{
    plot();
}
void Form1::checkBox1_CheckedChanged()
{
    plot();
}
void Form1::checkBox2_CheckedChanged()
{
    plot();
}

namespace {

// Decimal places that tell apart what a pixel of the chart spans: a drag or a click
// gives as many digits as the pointer can mean, no more.
int placesFor(double unitsPerPixel)
{
    if (!(unitsPerPixel > 0) || !std::isfinite(unitsPerPixel))
        return 0;
    return std::clamp(static_cast<int>(std::ceil(-std::log10(unitsPerPixel))), 0, 9);
}

Decimal decimalAt(double value, int places)
{
    return Decimal::parse(QString::number(value, 'f', places).toStdString()).value_or(Decimal::fromDouble(value));
}

}  // namespace

void Form1::selectHandle(Handle handle)
{
    if (!m_session.loaded())
        return;
    // The kind, then the number, as the user would pick them in the move group.
    const int kind = static_cast<int>(handle.kind);
    if (selectedIndex(m_move.kind) != kind)
        m_move.kind->setCurrentIndex(kind);
    if (selectedIndex(comboBox3) != handle.index)
        comboBox3->setCurrentIndex(handle.index);
    m_session.beginEditGroup();
}

void Form1::dragHandle(Handle handle, double x, double y, QPointF unitPixels)
{
    const auto target = moveTarget();
    if (!target || static_cast<int>(target->kind) != static_cast<int>(handle.kind) || target->index != handle.index)
        return;
    // Through the move fields, as if typed: their rules hold (a boundary point keeps
    // its order, a source its radius), and the picture is made once for both.
    ++m_plotsHeld;
    m_move.x->setTypedValue(decimalAt(x, placesFor(unitPixels.x())));
    // A boundary point stays on a whole row, as it is added; a source goes where the pointer is.
    const double sceneY = y * Scene::P;
    m_move.y->setTypedValue(handle.kind == HandleKind::Source ? decimalAt(sceneY, placesFor(unitPixels.y()))
                                                              : decimalAt(std::round(sceneY), 0));
    if (--m_plotsHeld == 0 && m_plotPending) {
        --m_redraws;
        plot();
    }
}

void Form1::releaseHandle(Handle)
{
    m_session.endEditGroup();
    emit stateChanged();
}

void Form1::wheelRadius(int source, int steps)
{
    selectHandle({HandleKind::Source, source});
    m_session.endEditGroup();  // each notch is a step of its own
    const Decimal r = m_move.r->value();
    // A tenth of the radius's leading digit's place, at least the field's own step of 0.1.
    const double magnitude = std::max(0.1, std::pow(10.0, std::floor(std::log10(std::max(r.toDouble(), 1e-300)))) / 10);
    const int scale = std::max(0, static_cast<int>(std::lround(-std::log10(magnitude))));
    const Decimal step =
        Decimal::fromParts(static_cast<std::int64_t>(std::lround(magnitude * std::pow(10.0, scale))), scale);
    m_move.r->setTypedValue(r + step * steps);
}

void Form1::dragRim(int source, double distance, double unitPixels)
{
    const auto target = moveTarget();
    if (!target || target->kind != PointKind::Source || target->index != source ||
        static_cast<std::size_t>(source) >= m_session.scene().RR.size())
        return;
    // Through the radius field, as if typed, as many digits as a pixel means; a source
    // of negative radius keeps its sign.
    const double r = m_session.scene().RR[static_cast<std::size_t>(source)] < 0 ? -distance : distance;
    m_move.r->setTypedValue(decimalAt(r, placesFor(unitPixels)));
}

bool Form1::addPointAt(PointKind kind, double x, double y, double unitPixels)
{
    if (!m_session.loaded())
        return false;
    // Through "Добавить": the kind, x and y into its fields (a boundary point on the
    // nearest row), the radius as the field holds it, and the button.
    m_add.kind->setCurrentIndex(static_cast<int>(kind));
    m_add.x->setTypedValue(decimalAt(x, placesFor(unitPixels)));
    const double sceneY = y * Scene::P;
    m_add.y->setTypedValue(kind == PointKind::Source ? decimalAt(sceneY, placesFor(unitPixels))
                                                     : decimalAt(std::round(sceneY), 0));
    const int before = m_session.pointCount(kind);
    button6->click();
    return m_session.pointCount(kind) > before;
}

void Form1::chartMenu(double x, double y, QPoint global)
{
    QMenu menu(this);
    const double unit = 1 / chart1->pixelsPerUnit().x();
    menu.addAction(QStringLiteral("Добавить источник здесь"), this,
                   [=, this] { addPointAt(PointKind::Source, x, y, unit); });
    menu.addAction(QStringLiteral("Добавить точку левой границы здесь"), this,
                   [=, this] { addPointAt(PointKind::LeftPoint, x, y, unit); });
    menu.addAction(QStringLiteral("Добавить точку правой границы здесь"), this,
                   [=, this] { addPointAt(PointKind::RightPoint, x, y, unit); });
    menu.exec(global);
}

void Form1::setEqualScales(bool equal)
{
    equalScalesBox->setChecked(equal);
}

bool Form1::equalScales() const
{
    return equalScalesBox->isChecked();
}

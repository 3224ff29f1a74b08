// The scene editor: adding points ("Добавить точку") and moving them ("Подвинуть точку").
// The rules are the session's; the handlers pass the fields on and show the result.
#include "window/form1.h"

#include "window/numeric_up_down.h"
#include "window/point_numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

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

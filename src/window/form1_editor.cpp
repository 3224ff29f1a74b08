// The scene editor: adding points ("Добавить точку") and moving them ("Подвинуть точку").
#include "window/form1.h"

#include "geometry/corridor.h"
#include "window/numeric_up_down.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

enum Kind { Source = 0, LeftPoint = 1, RightPoint = 2 };

// Bubble sort by y with every pass, as the boundary has always been sorted: points
// of equal y keep their order.
void sortBoundary(std::vector<double>& xs, std::vector<double>& ys)
{
    const std::size_t T = ys.size();
    for (std::size_t p = 1; p < T; ++p)
        for (std::size_t j = 0; j + p < T; ++j)
            if (ys[j] > ys[j + 1]) {
                std::swap(ys[j], ys[j + 1]);
                std::swap(xs[j], xs[j + 1]);
            }
}

bool hasY(const std::vector<double>& ys, double y)
{
    return std::find(ys.begin(), ys.end(), y) != ys.end();
}

}  // namespace

void Form1::sortL() { sortBoundary(m_scene.XTL, m_scene.YTL); }
void Form1::sortR() { sortBoundary(m_scene.XTR, m_scene.YTR); }

Preview Form1::addPreview() const
{
    Preview p;
    p.shown = checkBox1->isChecked();
    p.x = numericUpDown1->valueAsDouble();
    p.y = numericUpDown2->valueAsDouble();
    p.r = numericUpDown3->valueAsDouble();
    p.circle = selectedIndex(comboBox1) == Source;
    return p;
}

Preview Form1::movePreview() const
{
    Preview p;
    p.shown = checkBox2->isChecked();
    p.x = numericUpDown6->valueAsDouble();
    p.y = numericUpDown5->valueAsDouble();
    p.r = numericUpDown4->valueAsDouble();
    p.circle = selectedIndex(comboBox2) == Source;
    return p;
}

int Form1::movePointCount(int kind) const
{
    switch (kind) {
    case Source: return m_scene.M();
    case LeftPoint: return m_scene.TL();
    case RightPoint: return m_scene.TR();
    default: return 0;
    }
}

// The point the move fields write to, or −1 when no point number is selected.
int Form1::selectedMovePoint() const
{
    const int s = selectedIndex(comboBox3);
    return s >= 0 && s < movePointCount(selectedIndex(comboBox2)) ? s : -1;
}

void Form1::button6_Click()
{
    const int kind = selectedIndex(comboBox1);
    const double X = numericUpDown1->valueAsDouble();
    const double Y = numericUpDown2->valueAsDouble();
    const double R = numericUpDown3->valueAsDouble();
    if (kind == Source) {
        m_scene.XR.push_back(X);
        m_scene.YR.push_back(Y);
        m_scene.RR.push_back(R);
        plot();
    } else if (kind == LeftPoint || kind == RightPoint) {
        auto& xs = kind == LeftPoint ? m_scene.XTL : m_scene.XTR;
        auto& ys = kind == LeftPoint ? m_scene.YTL : m_scene.YTR;
        if (!hasY(ys, Y)) {
            xs.push_back(X);
            ys.push_back(Y);
            if (kind == LeftPoint)
                sortL();
            else
                sortR();
            // The boundary reaches beyond the last row: the corridor grows with it.
            if (ys.back() > m_scene.N) {
                m_scene.N = ys.back() >= kMaxRowIndex ? kMaxRowIndex : static_cast<int>(ys.back());
                m_scene.fitRows();
            }
            plot();
        }
    }
    f1(m_scene);
}

void Form1::comboBox1_SelectedIndexChanged(int index)
{
    if (index < 0)
        return;
    numericUpDown3->setEnabled(index == Source);
    plot();
}

void Form1::comboBox2_SelectedIndexChanged(int index)
{
    if (index < 0)
        return;
    const int count = movePointCount(index);
    {
        // Refilling must neither select an entry by itself nor report one.
        const QSignalBlocker blocker(comboBox3);
        comboBox3->clear();
        for (int k = 1; k <= count; ++k)
            comboBox3->addItem(QString::number(k));
        comboBox3->setCurrentIndex(-1);
    }
    // A kind without points has nothing to show or store.
    numericUpDown6->setEnabled(count > 0);
    numericUpDown5->setEnabled(count > 0);
    numericUpDown4->setEnabled(count > 0 && index == Source);
    comboBox3->setCurrentIndex(0);
    plot();
}

void Form1::comboBox3_SelectedIndexChanged(int)
{
    const int s = selectedMovePoint();
    if (s < 0)
        return;
    switch (selectedIndex(comboBox2)) {
    case Source:
        numericUpDown6->setValue(Decimal::fromDouble(m_scene.XR[s]));
        numericUpDown5->setValue(Decimal::fromDouble(m_scene.YR[s]));
        numericUpDown4->setValue(Decimal::fromDouble(m_scene.RR[s]));
        break;
    case LeftPoint:
        numericUpDown6->setValue(Decimal::fromDouble(m_scene.XTL[s]));
        numericUpDown5->setValue(Decimal::fromDouble(m_scene.YTL[s]));
        break;
    case RightPoint:
        numericUpDown6->setValue(Decimal::fromDouble(m_scene.XTR[s]));
        numericUpDown5->setValue(Decimal::fromDouble(m_scene.YTR[s]));
        break;
    default:
        break;
    }
}

void Form1::numericUpDown6_ValueChanged()
{
    const int s = selectedMovePoint();
    if (s >= 0) {
        const double v = numericUpDown6->valueAsDouble();
        switch (selectedIndex(comboBox2)) {
        case Source: m_scene.XR[s] = v; break;
        case LeftPoint: m_scene.XTL[s] = v; break;
        case RightPoint: m_scene.XTR[s] = v; break;
        default: break;
        }
    }
    plot();
}

void Form1::numericUpDown5_ValueChanged()
{
    const int s = selectedMovePoint();
    const int kind = selectedIndex(comboBox2);
    if (s >= 0) {
        const double v = numericUpDown5->valueAsDouble();
        if (kind == Source) {
            m_scene.YR[s] = v;
        } else {
            auto& ys = kind == LeftPoint ? m_scene.YTL : m_scene.YTR;
            const double old = ys[s];
            // Two points of one boundary never share a y: show the old one again.
            if (hasY(ys, v))
                numericUpDown5->setValue(Decimal::fromDouble(old));
            else
                ys[s] = v;
        }
    }
    plot();
}

void Form1::numericUpDown4_ValueChanged()
{
    const int s = selectedMovePoint();
    if (s >= 0 && selectedIndex(comboBox2) == Source)
        m_scene.RR[s] = numericUpDown4->valueAsDouble();
    plot();
}

void Form1::numericUpDown1_ValueChanged() { plot(); }
void Form1::numericUpDown2_ValueChanged() { plot(); }
void Form1::numericUpDown3_ValueChanged() { plot(); }
void Form1::checkBox1_CheckedChanged() { plot(); }
void Form1::checkBox2_CheckedChanged() { plot(); }

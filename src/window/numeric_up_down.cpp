#include "window/numeric_up_down.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QWheelEvent>

#include <algorithm>

NumericUpDown::NumericUpDown(QWidget* parent) : QAbstractSpinBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSpinBox::editingFinished, this, &NumericUpDown::commitText);
    showValue();
}

std::string NumericUpDown::separator() const
{
    return locale().decimalPoint().toStdString();
}

QString NumericUpDown::formatted(const Decimal& value) const
{
    return QString::fromStdString(value.toFixed(m_places, separator()));
}

void NumericUpDown::showValue()
{
    lineEdit()->setText(formatted(m_value));
}

void NumericUpDown::setValue(const Decimal& value)
{
    const bool widens = value < m_min || value > m_max;
    if (value < m_min)
        m_min = value;
    if (value > m_max)
        m_max = value;
    if (widens)
        updateGeometry();
    const bool changed = !(value == m_value);
    m_value = value;
    showValue();
    if (changed)
        emit valueChanged();
}

void NumericUpDown::setUserValue(Decimal value)
{
    if (value < m_min)
        value = m_min;
    if (value > m_max)
        value = m_max;
    setValue(value);
}

void NumericUpDown::setRange(const Decimal& minimum, const Decimal& maximum)
{
    m_min = minimum;
    m_max = maximum;
    updateGeometry();
}

void NumericUpDown::setDecimalPlaces(int places)
{
    m_places = places;
    showValue();
}

void NumericUpDown::stepBy(int steps)
{
    commitText();
    setUserValue(m_value + m_increment * steps);
}

QAbstractSpinBox::StepEnabled NumericUpDown::stepEnabled() const
{
    StepEnabled e = StepNone;
    if (m_value < m_max)
        e |= StepUpEnabled;
    if (m_min < m_value)
        e |= StepDownEnabled;
    return e;
}

QValidator::State NumericUpDown::validate(QString& input, int&) const
{
    const QString t = input.trimmed();
    if (t.isEmpty() || t == "-" || t == "+")
        return QValidator::Intermediate;
    if (Decimal::parse(t.toStdString(), separator()))
        return QValidator::Acceptable;
    // A number still being typed: only digits, one sign in front, one separator.
    const QString sep = locale().decimalPoint();
    int separators = 0;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit())
            continue;
        if (i == 0 && (c == '-' || c == '+'))
            continue;
        if ((c == '.' || QString(c) == sep) && ++separators == 1)
            continue;
        return QValidator::Invalid;
    }
    return QValidator::Intermediate;
}

void NumericUpDown::fixup(QString& input) const
{
    input = formatted(m_value);
}

void NumericUpDown::commitText()
{
    const auto typed = Decimal::parse(lineEdit()->text().trimmed().toStdString(), separator());
    if (typed && !(*typed == Decimal::parse(formatted(m_value).toStdString(), separator()).value_or(Decimal())))
        setUserValue(*typed);
    else
        showValue();
}

// Wide enough for the longest value the field can hold (its range, and a value
// assigned beyond it), plus room for the frame and the up and down arrows.
QSize NumericUpDown::sizeHint() const
{
    constexpr int kFrameAndArrows = 30;
    const QFontMetrics fm(font());
    int widest = 0;
    for (const Decimal& v : {m_min, m_max, m_value})
        widest = std::max(widest, fm.horizontalAdvance(formatted(v)));
    return QSize(widest + kFrameAndArrows, QAbstractSpinBox::sizeHint().height());
}

QSize NumericUpDown::minimumSizeHint() const
{
    return sizeHint();
}

// Undo and redo are the scene's, as the menu says, also while a field has the focus
// after a typed edit. Only while the user is typing (the text is not the value the
// field holds) does undo take the typing back, and nothing else.
bool NumericUpDown::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) && typing()) {
            event->accept();  // ours: keyPressEvent takes the typing back
            return true;
        }
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->ignore();  // not ours: the window's shortcut takes it
            return true;
        }
    }
    return QAbstractSpinBox::event(event);
}

void NumericUpDown::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Undo) && typing()) {
        showValue();
        selectAll();
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

bool NumericUpDown::typing() const
{
    return lineEdit()->text() != formatted(m_value);
}

// The wheel changes a field only while it has the focus, so scrolling the panel
// past a field never moves a point.
void NumericUpDown::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QAbstractSpinBox::wheelEvent(event);
}

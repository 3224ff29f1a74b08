#pragma once

#include "text/decimal.h"

#include <QAbstractSpinBox>

// A numeric field that keeps the decimal value assigned to it unrounded (the decimal
// places only govern the display) and reports a change only when the value really
// changes. Values typed or stepped by the user are kept within the range; a value
// assigned from code outside the range widens the range so it is shown as it is.
class NumericUpDown : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit NumericUpDown(QWidget* parent = nullptr);

    Decimal value() const { return m_value; }
    double valueAsDouble() const { return m_value.toDouble(); }
    // Assigns from code: emits valueChanged before returning if the value differs.
    void setValue(const Decimal& value);
    // Takes the value as if the user had typed it: kept within the range.
    void setTypedValue(const Decimal& value) { setUserValue(value); }

    void setRange(const Decimal& minimum, const Decimal& maximum);
    Decimal minimum() const { return m_min; }
    Decimal maximum() const { return m_max; }
    void setIncrement(const Decimal& increment) { m_increment = increment; }
    void setDecimalPlaces(int places);
    int decimalPlaces() const { return m_places; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged();

protected:
    StepEnabled stepEnabled() const override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void setUserValue(Decimal value);
    void commitText();
    // Whether the text is not (yet) the value the field holds: the user is typing.
    bool typing() const;
    void showValue();
    QString formatted(const Decimal& value) const;
    std::string separator() const;

    Decimal m_value;
    Decimal m_min = Decimal::fromParts(0, 0);
    Decimal m_max = Decimal::fromParts(100, 0);
    Decimal m_increment = Decimal::fromParts(1, 0);
    int m_places = 0;
};

#pragma once

#include <QAbstractListModel>

// The entries 1 … count of the point-number selector, made as they are shown rather
// than stored: a scene of a million sources lists a million numbers, and a list of
// items would take seconds and hundreds of MB to fill at every load.
class PointNumbers : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return m_count; }
    // Lists 1 … count. The selector's current entry is lost, as with a refill.
    void setCount(int count);

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    int m_count = 0;
};

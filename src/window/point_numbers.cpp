/*
 * Makes each entry's text from its row number when a view asks, so changing the count only resets
 * the model.
 */
#include "window/point_numbers.h"

void PointNumbers::setCount(int count)
{
    beginResetModel();
    m_count = count;
    endResetModel();
}

QVariant PointNumbers::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return QString::number(index.row() + 1);
}

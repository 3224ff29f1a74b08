/*
 * Keeps a chart's series in order, with a hash index that guards against duplicate names. add
 * indexes its series at once and refuses a name already taken, while addNew only appends and
 * leaves the check to catchUpIndex at a later add. m_indexed counts the leading series already in
 * the index. The table must be grown before enter runs, because enter needs a free slot to end its
 * search.
 */
#include "view/chart_model.h"

#include <functional>
#include <stdexcept>

void Series::setPointColor(std::size_t k, Rgba c)
{
    // The first point given its own colour makes all the others explicit, in the series colour. An
    // index past the last point throws out_of_range.
    if (pointColors.empty())
        pointColors.assign(xs.size(), color);
    pointColors.at(k) = c;
}

Series& ChartModel::add(const std::string& name)
{
    catchUpIndex();
    m_series.emplace_back();
    m_series.back().name = name;
    if (!enter(m_series.size() - 1)) {
        // Taken back out, so a refused name leaves the series as they were.
        m_series.pop_back();
        throw std::invalid_argument("a series named \"" + name + "\" is already in the chart");
    }
    m_indexed = m_series.size();
    return m_series.back();
}

Series& ChartModel::addNew(std::string name)
{
    m_series.emplace_back();
    m_series.back().name = std::move(name);
    return m_series.back();
}

void ChartModel::catchUpIndex()
{
    // The extra one is room for the series that add is about to enter.
    growIndex(m_series.size() + 1);
    for (; m_indexed < m_series.size(); ++m_indexed)
        if (!enter(m_indexed))
            throw std::logic_error("a series named \"" + m_series[m_indexed].name + "\" was added twice");
}

bool ChartModel::enter(std::size_t k)
{
    const std::string& name = m_series[k].name;
    const std::size_t hash = std::hash<std::string>{}(name);
    // Works as a modulo because the table size is a power of two.
    const std::size_t mask = m_index.size() - 1;
    std::size_t slot = hash & mask;
    for (; m_index[slot].series != kEmpty; slot = (slot + 1) & mask)
        if (m_index[slot].hash == hash && m_series[m_index[slot].series].name == name)
            return false;
    m_index[slot] = {hash, k};
    return true;
}

void ChartModel::reserve(std::size_t count)
{
    m_series.reserve(count);
}

// Keeps the table at most half full, its size a power of two.
void ChartModel::growIndex(std::size_t count)
{
    // Eight series fit the first 16 slots; a ninth needs 18 and doubles the table to 32.
    if (count * 2 <= m_index.size())
        return;
    std::size_t size = 16;
    while (size < count * 2)
        size *= 2;
    std::vector<Slot> index(size);
    for (const Slot& slot : m_index) {
        if (slot.series == kEmpty)
            continue;
        // Slots must be placed anew since the mask has changed; the stored hash saves hashing the
        // names again.
        std::size_t k = slot.hash & (size - 1);
        while (index[k].series != kEmpty)
            k = (k + 1) & (size - 1);
        index[k] = slot;
    }
    m_index = std::move(index);
}

void ChartModel::clear()
{
    m_series.clear();
    m_index.clear();
    m_indexed = 0;
}

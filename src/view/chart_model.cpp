#include "view/chart_model.h"

#include <functional>
#include <stdexcept>

void Series::setPointColor(std::size_t k, Rgba c)
{
    if (pointColors.empty())
        pointColors.assign(xs.size(), color);
    pointColors.at(k) = c;
}

Series& ChartModel::add(const std::string& name)
{
    growIndex(m_series.size() + 1);
    const std::size_t hash = std::hash<std::string>{}(name);
    const std::size_t mask = m_index.size() - 1;
    std::size_t k = hash & mask;
    for (; m_index[k].series != kEmpty; k = (k + 1) & mask)
        if (m_index[k].hash == hash && m_series[m_index[k].series].name == name)
            throw std::invalid_argument("a series named \"" + name + "\" is already in the chart");
    m_series.emplace_back();
    m_series.back().name = name;
    m_index[k] = {hash, m_series.size() - 1};
    return m_series.back();
}

void ChartModel::reserve(std::size_t count)
{
    m_series.reserve(count);
    growIndex(count);
}

// Keeps the table at most half full, its size a power of two.
void ChartModel::growIndex(std::size_t count)
{
    if (count * 2 <= m_index.size())
        return;
    std::size_t size = 16;
    while (size < count * 2)
        size *= 2;
    std::vector<Slot> index(size);
    for (const Slot& slot : m_index) {
        if (slot.series == kEmpty)
            continue;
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
}

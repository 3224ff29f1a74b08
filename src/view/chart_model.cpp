#include "view/chart_model.h"

#include <stdexcept>

void Series::setPointColor(std::size_t k, Rgba c)
{
    if (pointColors.empty())
        pointColors.assign(xs.size(), color);
    pointColors.at(k) = c;
}

Series& ChartModel::add(const std::string& name)
{
    if (!m_names.insert(name).second)
        throw std::invalid_argument("a series named \"" + name + "\" is already in the chart");
    m_series.emplace_back();
    m_series.back().name = name;
    return m_series.back();
}

void ChartModel::clear()
{
    m_series.clear();
    m_names.clear();
}

// Indicators written as the formula file writes them, and the definition
// made from one, for the formula benchmarks.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "formula/IndicatorDef.h"

struct IndicatorText
{
    const char* name;
    std::vector<std::pair<const char*, short>> params;
    std::vector<std::pair<const char*, const char*>> lines;
};

inline std::unique_ptr<CIndicatorDef> MakeDef(const IndicatorText& t)
{
    auto def = std::make_unique<CIndicatorDef>();
    def->m_strName = t.name;
    for (const auto& [name, value] : t.params)
        def->AddParam(name, value);
    for (const auto& [name, expr] : t.lines)
        def->AddLine(name, expr);
    return def;
}

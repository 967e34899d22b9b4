#pragma once
// The Modbus spans of a script's map objects (from mbaddr, mblen long),
// joined and sorted, to answer quickly whether an address lies in one.
#include "script/ScriptRecords.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

class ModbusSpanIndex {
public:
    explicit ModbusSpanIndex(const QList<_tScriptMapObj>& maps)
    {
        std::vector<std::pair<uint64_t, uint64_t>> spans;
        spans.reserve(static_cast<size_t>(maps.size()));
        for (const _tScriptMapObj& m : maps)
            if (m.mblen > 0)
                spans.emplace_back(m.mbaddr, uint64_t(m.mbaddr) + m.mblen);
        std::sort(spans.begin(), spans.end());
        for (const auto& s : spans) {
            if (!m_spans.empty() && s.first <= m_spans.back().second)
                m_spans.back().second = std::max(m_spans.back().second, s.second);
            else
                m_spans.push_back(s);
        }
    }

    bool Contains(uint32_t address) const
    {
        auto it = std::upper_bound(m_spans.begin(), m_spans.end(), uint64_t(address),
                                   [](uint64_t a, const std::pair<uint64_t, uint64_t>& s) { return a < s.first; });
        return it != m_spans.begin() && address < std::prev(it)->second;
    }

private:
    std::vector<std::pair<uint64_t, uint64_t>> m_spans; // [begin, end)
};

/*
 * Keeps the registry of per-window help tables in one function-local vector sorted by help id.
 * Registering inserts a table at its sorted place or replaces the table with the same id, and
 * lookups scan the vector. The pointers from FindHelpWindow and the span from HelpWindows point
 * into the vector, so a later register or unregister can invalidate them.
 */
#include "dynamicwnd/HelpTables.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<CHelpWindowTable>& Tables()
{
    // Built on the first call, so the registry does not depend on the order in which static
    // objects of different files are initialised.
    static std::vector<CHelpWindowTable> tables;
    return tables;
}

}  // namespace

void RegisterHelpWindow(const CHelpWindowTable& table)
{
    std::vector<CHelpWindowTable>& tables = Tables();
    // The binary search keeps the vector sorted by help id, which HelpWindows relies on. An equal
    // id replaces the whole table, strings and remaps alike.
    const auto at = std::lower_bound(tables.begin(), tables.end(), table.helpId,
                                     [](const CHelpWindowTable& t, std::uint32_t id) { return t.helpId < id; });
    if (at != tables.end() && at->helpId == table.helpId)
        *at = table;
    else
        tables.insert(at, table);
}

void UnregisterHelpWindow(std::uint32_t helpId)
{
    // An id with no table leaves the registry unchanged.
    std::erase_if(Tables(), [helpId](const CHelpWindowTable& table) { return table.helpId == helpId; });
}

const CHelpWindowTable* FindHelpWindow(std::uint32_t helpId)
{
    for (const CHelpWindowTable& table : Tables())
        if (table.helpId == helpId)
            return &table;
    return nullptr;
}

std::span<const CHelpWindowTable> HelpWindows()
{
    return Tables();
}

// The first remap whose from matches wins; an unknown window, or a window without a matching
// remap, gives the id back unchanged.
std::uint32_t RemapHelpId(std::uint32_t windowHelpId, std::uint32_t id)
{
    if (const CHelpWindowTable* table = FindHelpWindow(windowHelpId))
        for (const CHelpIdRemap& remap : table->remaps)
            if (remap.from == id)
                return remap.to;
    return id;
}

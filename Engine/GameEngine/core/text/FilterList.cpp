/*
 * Decides whether a name passes a filter by turning each item into a wildcard pattern and testing
 * the items from left to right.
 */
#include "core/text/FilterList.h"

bool MatchesFilterList(const String& name, const String& list)
{
    if (list.empty())
        return true;
    // Only a matching inclusion sets this, so with the list "-tmp" even the name "mesh" fails.
    bool result = false;
    std::string_view rest = list;
    while (!rest.empty()) {
        size_t semi = rest.find(';');
        std::string_view item = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        if (item.empty())
            return result;
        bool exclude = item.front() == '-';
        if (exclude)
            item.remove_prefix(1);
        String pattern;
        pattern.reserve(item.size() + 2);
        // The added stars make "foo" match "a_foo_b".
        pattern.append("*").append(item).append("*");
        if (pattern.MatchesWildcard(std::string_view(name))) {
            if (exclude)
                return false;
            result = true;
        }
        if (semi == std::string_view::npos)
            return result;
    }
    return result;
}

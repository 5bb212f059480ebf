/*
 * Resolves a replacement guide in three steps: preference to map name, name to loaded map, guide
 * to map entry. The first step that fails ends the search with an empty handle.
 */
#include "acting/maps/StyleGuideMapper.h"

#include "acting/maps/MapPreference.h"

Handle<StyleGuide> StyleGuideMapper::GetOverride(const Handle<StyleGuide>& guide)
{
    const std::optional<String> name =
        MapNameInPreferences(kPreferenceKey, "warning: style guide map not specified in prefs\n");
    if (!name)
        return Handle<StyleGuide>();
    const Handle<StyleGuideMapper> handle(*name);
    const StyleGuideMapper* mapper = handle.GetObject();
    if (!mapper)
        return Handle<StyleGuide>();
    const auto found = mapper->mStyleGuideMap.find(guide);
    return found == mapper->mStyleGuideMap.end() ? Handle<StyleGuide>() : found->second;
}

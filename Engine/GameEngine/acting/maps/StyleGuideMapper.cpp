#include "acting/maps/StyleGuideMapper.h"

#include "acting/ActingConsole.h"
#include "core/console/ConsoleBase.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"

Handle<StyleGuide> StyleGuideMapper::GetOverride(const Handle<StyleGuide>& guide)
{
    PropertySet* prefs = GameEngine::GetPrefsHandle().GetObject();
    if (!prefs)
        return Handle<StyleGuide>();
    String name;
    if (!prefs->GetKeyValue<String>(Symbol(kPreferenceKey), name, 1)) {
        if (ConsoleBase* console = ActingConsole())
            *console << "warning: style guide map not specified in prefs\n";
        return Handle<StyleGuide>();
    }
    const Handle<StyleGuideMapper> handle(name);
    const StyleGuideMapper* mapper = handle.GetObject();
    if (!mapper)
        return Handle<StyleGuide>();
    const auto found = mapper->mStyleGuideMap.find(guide);
    return found == mapper->mStyleGuideMap.end() ? Handle<StyleGuide>() : found->second;
}

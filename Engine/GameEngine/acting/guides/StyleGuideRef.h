#pragma once

#include <cstdint>

#include "acting/guides/StyleGuide.h"
#include "containers/DArray.h"
#include "resource/Handle.h"

// Names an actor's style guide and, by unique id, one palette class of it and
// optionally one group of that class. Users keep it by value. Ids are checked
// when they are set; a class or group removed later leaves the id in place and
// the lookups answer null. Main thread only.
class StyleGuideRef {
public:
    StyleGuideRef() = default;

    // Stores the guide; when it loads, selects its default class (or none).
    void SetStyleGuide(const Handle<StyleGuide>& guide);
    // -1 for an id the loaded guide does not have, with a warning.
    void SetPaletteClassUID(int id);
    // -1 for an id the selected class does not have, with a warning; stored
    // unchecked when no class is selected.
    void SetPaletteClassGroupUID(int id);
    StyleGuide* GetStyleGuide() const { return mhStyleGuide.GetObject(); }
    ActingPaletteClass* GetPaletteClass() const;
    bool HasPaletteClass() const { return GetPaletteClass() != nullptr; }
    // Moves the reference, once, to the guide that overrides its guide
    // (StyleGuideMapper): the default class goes to the override's default
    // class, another to the override's class of the same name.
    StyleGuideRef& Refresh();

    // Serialize (20): the members, then the older index form becomes an id.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "StyleGuideRef"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Handle<StyleGuide> mhStyleGuide;
    int32_t mPaletteClassUID = -1;
    int32_t mPaletteClassGroupUID = -1;
    bool mOverridden = false;
    // The older form's class by index; -1 in current data.
    int32_t mPaletteClassIndex = -1;
    // Palette-usage flags the users of the reference keep.
    DArray<bool> mPalettesUsed;
};

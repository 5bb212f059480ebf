#pragma once

#include "acting/guides/StyleGuide.h"
#include "containers/Map.h"
#include "resource/Handle.h"

// Style guides that stand in for others (".sgm"): guide to be replaced ->
// guide used in its place. Keys are ordered by their resource names, byte by
// byte and case-sensitively, so two names that differ in case are two keys.
// The map in use is the one the preference "Style Guide Override Map" names.
// Main thread only.
class StyleGuideMapper {
public:
    static constexpr const char* kPreferenceKey = "Style Guide Override Map";
    using GuideMap = Map<Handle<StyleGuide>, Handle<StyleGuide>>;

    // The guide that replaces `guide`; empty when there is none, when the
    // map cannot be opened, and (with a warning) when the preferences name no
    // map.
    static Handle<StyleGuide> GetOverride(const Handle<StyleGuide>& guide);

    static const char* GetMetaTypeName() { return "StyleGuideMapper"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    GuideMap mStyleGuideMap;
};

#pragma once

#include "containers/Map.h"
#include "core/math/Color.h"
#include "core/object/UID.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"

// A named colour that note entries name by their category. The categories
// live in one process-wide registry keyed by the name as first given; it
// only grows until the engine's libraries are uninstalled.
class NoteCategory : public UID::Owner {
public:
    NoteCategory() = default;
    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectAddress() override { return this; }

    // Registers a category unless one of that name, ignoring case, exists:
    // that one is kept and a warning printed.
    static void Add(const String& name, const Color& color);
    static const Map<String, NoteCategory>& GetCategories();
    static void ClearCategories();

    static const char* GetMetaTypeName() { return "NoteCategory"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName;
    Color mColor{0.0f, 0.0f, 0.0f, 1.0f};
};

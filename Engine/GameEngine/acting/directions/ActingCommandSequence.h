#pragma once

#include <cstdint>
#include <optional>

#include "acting/directions/ActingCommand.h"
#include "containers/DCArray.h"
#include "resource/Ptr.h"

class MetaClassDescription;

// The parsed directions of one line, each with where it stood, kept in
// ascending order of position. Main thread only.
class ActingCommandSequence {
public:
    // One direction of the sequence. The object, the word and the value are
    // for the sequence's users (the parser leaves them empty); copies carry
    // them along.
    struct Context : ActingCommand {
        Ptr<PtrBase> mpObject;
        int32_t mUserWord = 0;
        float mUserValue = 0.0f;
        // Where the direction stood in the line text, as a fraction of the
        // text's length (0 at the start).
        float mPosition = 0.0f;

        static const char* GetMetaTypeName() { return "ActingCommandSequence::Context"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // Inserts before the first context whose position is greater, so equal
    // positions keep the order they were inserted in. False when the array
    // cannot grow.
    bool Insert(const Context& context);
    // Inserts the contexts whose target, kind and actor (ignoring case) are
    // the ones given, in order, into `out`; an absent criterion takes all.
    void Filter(ActingCommandSequence& out, std::optional<int32_t> target, std::optional<int32_t> kind,
                const String* actor) const;
    // A stop without a target takes the target of the latest earlier context
    // it matches (ActingCommand::Matches); one that matches none keeps its own.
    void ResolveStopTargets();

    int GetSize() const { return mContexts.GetSize(); }
    Context& operator[](int index) { return mContexts[index]; }
    const Context& operator[](int index) const { return mContexts[index]; }

    static const char* GetMetaTypeName() { return "ActingCommandSequence"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DCArray<Context> mContexts;
};

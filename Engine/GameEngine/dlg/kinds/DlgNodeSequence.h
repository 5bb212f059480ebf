#pragma once

#include "dlg/criteria/DlgNodeCriteria.h"
#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgChildSet.h"
#include "dlg/kinds/DlgNodeKind.h"

// Plays the chains of its elements one at a time, in order or shuffled,
// once, looping or repeating the final one. Elements say how often they may
// play and whether they come first or last.
class DlgNodeSequence : public DlgNodeKind<DlgNodeSequence> {
public:
    static constexpr int kType = 10;
    static constexpr uint32_t kClassFlags = 0x62;
    static constexpr const char* kDisplayName = "Sequence";

    enum PlaybackMode : int32_t { eSequential = 1, eShuffle = 2 };
    enum LifetimeMode : int32_t { eLooping = 1, eSingleSequence = 2, eSingleSequenceRepeatFinal = 3 };

    class Element : public DlgChildKind<Element> {
    public:
        static constexpr int kType = 103;
        static constexpr int kOwnerKind = DlgNodeSequence::kType;
        static constexpr const char* kRegistryName = "Element";
        static constexpr const char* kTextLabel = "Element:";

        // How many times the element may play: eOne to eSix name one to six.
        enum Repeat : int32_t {
            eIndefinitely = 1,
            eOne = 2,
            eTwo = 3,
            eThree = 4,
            eFour = 5,
            eFive = 6,
            eSix = 7,
            eMaxPlusOne = 8
        };
        enum PlayPosition : int32_t { eUnspecified = 1, eFirst = 2, eLast = 3 };

        static const char* GetMetaTypeName() { return "DlgNodeSequence::Element"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

        int32_t mRepeat = eOne;
        int32_t mPlayPosition = eUnspecified;
    };

    class DlgChildSetElement : public DlgChildSetOf<DlgChildSetElement, Element> {
    public:
        static const char* GetMetaTypeName() { return "DlgNodeSequence::DlgChildSetElement"; }
    };

    DlgNodeSequence();
    DlgNodeSequence(const DlgNodeSequence& other);

    int GetChildSets(DCArray<Ptr<DlgChildSet>>& out) override;
    Ptr<DlgChildSet> GetPrimaryChildSet() override { return Ptr<DlgChildSet>(&mElements); }

    static const char* GetMetaTypeName() { return "DlgNodeSequence"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DlgChildSetElement mElements;
    int32_t mPlaybackMode = eSequential;
    int32_t mLifetimeMode = eSingleSequenceRepeatFinal;
    // Which elements may play.
    DlgNodeCriteria mElemUseCriteria;
};

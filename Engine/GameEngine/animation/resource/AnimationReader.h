#pragma once

#include <cstdint>
#include <vector>

#include "core/text/String.h"
#include "core/text/Symbol.h"

class Animation;
class AnimationValueInterfaceBase;
class MetaClassDescription;
class MetaStream;

// Reads the values part of an animation payload, every layout the format has
// had: everything inside the size block that follows the members. Every
// count, size and type is checked against the stream before it is used; a
// bad file gets one console line naming the file and what is wrong, and the
// animation keeps no value of it.
class AnimationReader {
public:
    AnimationReader(Animation& animation, MetaStream& stream);

    // The size block with its values, flag words and names. False when the
    // file is bad (the stream is then failed and the animation has no values).
    bool Read();

    // The one line of a bad file: "Animation "<file>": <why>".
    void Refuse(const String& why);
    // A type's name for a message: its own name when registered, else the
    // Symbol's number.
    static String DescribeType(const Symbol& type, MetaClassDescription* description);

private:
    struct TypeEntry {
        MetaClassDescription* mpType = nullptr;
        uint32_t mCount = 0;
        uint16_t mParameter = 0;
    };

    bool ReadValues();
    bool ReadCurrentLayout();
    bool ReadOlderLayout();
    // The registered animated-value type of a stored entry, or null after
    // the refusal line.
    MetaClassDescription* FindValueType(const Symbol& symbol, const String& storedName);
    bool ReadFlagWords();
    bool ReadNames();
    bool ReadHuffmanNames(uint32_t bytes);
    // Asks a freshly made value to read itself and keeps it; a value that
    // fails is destroyed here.
    bool ReadValue(AnimationValueInterfaceBase* value, bool inBlock, uint8_t* arena, int32_t arenaSize, int groupWord);
    // The stored count fits in what the block still holds at `bytesEach`.
    bool Fits(uint64_t count, uint64_t bytesEach, const char* what);
    bool Failed();
    uint32_t NewValueCount() const;

    Animation& mAnimation;
    MetaStream& mStream;
    int mFirstNewValue = 0;
    uint32_t mValueCount = 0;
    int32_t mArenaUsed = 0;
    bool mbRefused = false;
};

#pragma once

#include <cstdint>

class MetaClassDescription;

// The value of the keys "Text Alignment Horizontal" and "Text Alignment
// Vertical": one of the text object's alignment bits, or 0. From text it takes
// the names "None", "Left Justified", "Centered", "Right Justified", "Top",
// "Middle" and "Bottom"; other text leaves it unchanged with a console line.
struct TextAlignmentType {
    enum : int32_t {
        eNone = 0,
        eLeftJustified = 0x1,
        eCentered = 0x2,
        eRightJustified = 0x4,
        eTop = 0x8,
        eMiddle = 0x10,
        eBottom = 0x20,
    };

    int32_t mAlignmentType = eNone;

    bool operator==(const TextAlignmentType&) const = default;

    // True when the text named a type (stored); else the value stays.
    bool FromString(const char* text);

    static const char* GetMetaTypeName() { return "TextAlignmentType"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

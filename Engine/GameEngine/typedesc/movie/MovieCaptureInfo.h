#pragma once

#include "meta/EnumBase.h"

// How a captured movie is stored: frames a second and the compressor asked
// for. Only its description is used today, by tools and stored settings.
struct MovieCaptureInfo {
    // The compressor, stored as its int: "Uncompressed" 1 ... "IV50" 5.
    struct EnumCompressorType : EnumBase {
        enum { eUncompressed = 1, eCVID = 2, eIV32 = 3, eMSVC = 4, eIV50 = 5 };
        int mVal = eUncompressed;

        static constexpr const char* kEnumMessageName = "EnumCompressorType";
        static const char* GetMetaTypeName() { return "MovieCaptureInfo::EnumCompressorType"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    int mFPS = 30;
    EnumCompressorType mCType;

    static const char* GetMetaTypeName() { return "MovieCaptureInfo"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

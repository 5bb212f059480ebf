#pragma once

#include <cstdint>
#include <ctime>

#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"

// A calendar time broken into the fields of the platform's local time, each
// narrowed to its stored width (mYear counts from 1900, so it spans 1900-2155).
// Conversions use 64-bit seconds so dates after 2038 stay right.
class DateStamp {
public:
    DateStamp() = default;

    void SetToNow();
    // Seconds since 1970, taken as local time.
    void SetFromTime(int64_t seconds);
    void SetFromTm(const std::tm& time);
    void ToTm(std::tm& time) const;
    // The fields as local time, out-of-range fields normalized (31 April is
    // 1 May); the stamp's own fields are left as they are.
    int64_t ToTime() const;
    double SecondsSince(const DateStamp& other) const;
    // "Sun Jan 22 14:05:07 2012": fixed English names, whatever the locale.
    String ToString() const;

    static const char* GetMetaTypeName() { return "DateStamp"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    uint8_t mSec = 0;
    uint8_t mMin = 0;
    uint8_t mHour = 0;
    uint8_t mMday = 0;
    uint8_t mMon = 0;
    uint8_t mYear = 0;
    uint8_t mWday = 0;
    uint16_t mYday = 0;
    uint8_t mIsdst = 0;
};

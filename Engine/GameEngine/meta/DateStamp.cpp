/*
 * Fills a stamp from the clock, from seconds or from a broken-down time, and converts it back. The
 * setters funnel into one narrowing copy from std::tm, and differences go through mktime, so they
 * compare real seconds rather than fields.
 */
#include "meta/DateStamp.h"

#include <cstddef>
#include <cstdio>

void DateStamp::SetToNow()
{
    SetFromTime(int64_t(std::time(nullptr)));
}

void DateStamp::SetFromTime(int64_t seconds)
{
    const std::time_t t = std::time_t(seconds);
    std::tm local{};
    // localtime_r gives null when the year does not fit its int; the stamp then keeps its former
    // fields.
    if (localtime_r(&t, &local))
        SetFromTm(local);
}

void DateStamp::SetFromTm(const std::tm& time)
{
    mSec = uint8_t(time.tm_sec);
    mMin = uint8_t(time.tm_min);
    mHour = uint8_t(time.tm_hour);
    mMday = uint8_t(time.tm_mday);
    mMon = uint8_t(time.tm_mon);
    mYear = uint8_t(time.tm_year);
    mWday = uint8_t(time.tm_wday);
    // The day of the year runs to 365, too large for the byte the other fields use.
    mYday = uint16_t(time.tm_yday);
    // A negative tm_isdst means unknown and is stored as 0, so ToTm later hands it on as standard
    // time.
    mIsdst = uint8_t(time.tm_isdst > 0 ? 1 : 0);
}

void DateStamp::ToTm(std::tm& time) const
{
    time = std::tm{};
    time.tm_sec = mSec;
    time.tm_min = mMin;
    time.tm_hour = mHour;
    time.tm_mday = mMday;
    time.tm_mon = mMon;
    time.tm_year = mYear;
    time.tm_wday = mWday;
    time.tm_yday = mYday;
    time.tm_isdst = mIsdst;
}

int64_t DateStamp::ToTime() const
{
    std::tm time;
    ToTm(time);
    // mktime ignores the stored weekday and day of the year and works them out in this copy; it
    // returns -1 when the time cannot be represented.
    return int64_t(std::mktime(&time));
}

double DateStamp::SecondsSince(const DateStamp& other) const
{
    return double(ToTime() - other.ToTime());
}

String DateStamp::ToString() const
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = mWday < 7 ? kDays[mWday] : "???";
    const char* month = mMon < 12 ? kMonths[mMon] : "???";
    char text[64];
    // The day's three columns also supply the space after the month: 5 gives "Jan  5", 22 gives
    // "Jan 22".
    std::snprintf(text, sizeof(text), "%.3s %.3s%3d %.2d:%.2d:%.2d %d", day, month, int(mMday), int(mHour), int(mMin),
                  int(mSec), 1900 + int(mYear));
    return String(text);
}

MetaClassDescription* DateStamp::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[9];
    d->mLifecycle = &MetaLifecycle<DateStamp>::kTable;
    auto byteMember = [d](MetaMemberDescription& record, const char* name, size_t offset) {
        d->AddMember(&record, name, uint32_t(offset), 0, &GetMetaClassDescription<unsigned char>);
    };
    byteMember(sMembers[0], "mSec", offsetof(DateStamp, mSec));
    byteMember(sMembers[1], "mMin", offsetof(DateStamp, mMin));
    byteMember(sMembers[2], "mHour", offsetof(DateStamp, mHour));
    byteMember(sMembers[3], "mMday", offsetof(DateStamp, mMday));
    byteMember(sMembers[4], "mMon", offsetof(DateStamp, mMon));
    byteMember(sMembers[5], "mYear", offsetof(DateStamp, mYear));
    byteMember(sMembers[6], "mWday", offsetof(DateStamp, mWday));
    d->AddMember(&sMembers[7], "mYday", offsetof(DateStamp, mYday), 0, &GetMetaClassDescription<unsigned short>);
    byteMember(sMembers[8], "mIsdst", offsetof(DateStamp, mIsdst));
    return d;
}

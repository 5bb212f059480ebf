#pragma once

#include <cstdint>

// A number per object, never reused and new in every copy: what sets of
// dialog objects order by in place of the object's address, so their order is
// the same on every run.
class DlgObjectSerial {
public:
    DlgObjectSerial() : mValue(Next()) {}
    DlgObjectSerial(const DlgObjectSerial&) : mValue(Next()) {}
    DlgObjectSerial& operator=(const DlgObjectSerial&) { return *this; }

    uint64_t Get() const { return mValue; }

private:
    static uint64_t Next();
    uint64_t mValue;
};

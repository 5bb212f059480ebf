/*
 * Gives the reflection tests small structs that carry their own descriptions. Each type supplies a
 * name and a static function that receives a description, fills in the flags, lifecycle table and
 * members it wants, and returns the same pointer. The member records are function-local statics,
 * so the addresses given to AddMember stay valid after the function returns. The Record structs
 * vary one layout of int, string and bool by name, by type or by flags, while Base, Other and
 * Derived add inheritance with a base that does not start at offset 0.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"

// Small described types shared by the reflection tests.
namespace meta_test {

// A type with class flag 0x2 and three float members, the layout of a vector.
struct Vec3Like {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    static const char* GetMetaTypeName() { return "MetaTest::Vec3Like"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        // Each record exists once in the program, so a second call of this function would hand the
        // same three objects to AddMember again.
        static MetaMemberDescription sX, sY, sZ;
        // Sets the bits 0x2 and 0x4 together; the |= keeps whatever bits d already has.
        d->mFlags |= 0x6;
        // The template argument has to be the enclosing struct. A line copied from another type
        // would still compile, but would install that type's table.
        d->mLifecycle = &MetaLifecycle<Vec3Like>::kTable;
        // The name, the offset and the type have to agree, as the compiler cannot check them
        // against each other. With 4-byte floats the three offsets are 0, 4 and 8. The last
        // argument is the address of a function, so the description of float is not requested by
        // this line itself.
        d->AddMember(&sX, "x", offsetof(Vec3Like, x), 0, &GetMetaClassDescription<float>);
        d->AddMember(&sY, "y", offsetof(Vec3Like, y), 0, &GetMetaClassDescription<float>);
        d->AddMember(&sZ, "z", offsetof(Vec3Like, z), 0, &GetMetaClassDescription<float>);
        return d;
    }
};

// A blocked type with no members.
struct EmptyBlocked {
    static const char* GetMetaTypeName() { return "MetaTest::EmptyBlocked"; }
    // Returns d as it came in, with no flag, lifecycle table or member set here.
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d) { return d; }
};

// Members int a, String s, bool b.
struct Record {
    int a = 0;
    String s;
    bool b = false;

    static const char* GetMetaTypeName() { return "MetaTest::Record"; }
    // Members are added in declaration order, which is also the order of their offsets. The
    // variants below follow the same order, so they can be compared with this type member by
    // member.
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sA, sS, sB;
        d->mLifecycle = &MetaLifecycle<Record>::kTable;
        d->AddMember(&sA, "a", offsetof(Record, a), 0, &GetMetaClassDescription<int>);
        d->AddMember(&sS, "s", offsetof(Record, s), 0, &GetMetaClassDescription<String>);
        d->AddMember(&sB, "b", offsetof(Record, b), 0, &GetMetaClassDescription<bool>);
        return d;
    }
};

// Record with the member "s" renamed.
struct RecordRenamed {
    int a = 0;
    String text;
    bool b = false;

    static const char* GetMetaTypeName() { return "MetaTest::RecordRenamed"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sA, sS, sB;
        d->AddMember(&sA, "a", offsetof(RecordRenamed, a), 0, &GetMetaClassDescription<int>);
        // Both the registered name and the C++ member change, while the type, the position and the
        // flags stay those of "s" in Record. Matching by name therefore tells the two apart, and
        // matching by position does not.
        d->AddMember(&sS, "text", offsetof(RecordRenamed, text), 0, &GetMetaClassDescription<String>);
        d->AddMember(&sB, "b", offsetof(RecordRenamed, b), 0, &GetMetaClassDescription<bool>);
        return d;
    }
};

// Record with "a" as a String.
struct RecordRetyped {
    String a;
    String s;
    bool b = false;

    static const char* GetMetaTypeName() { return "MetaTest::RecordRetyped"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sA, sS, sB;
        // Keeps the name "a" and the first position but describes a String instead of an int, so a
        // lookup by name finds a member of another type. The offsets of the later members move
        // with the size of String.
        d->AddMember(&sA, "a", offsetof(RecordRetyped, a), 0, &GetMetaClassDescription<String>);
        d->AddMember(&sS, "s", offsetof(RecordRetyped, s), 0, &GetMetaClassDescription<String>);
        d->AddMember(&sB, "b", offsetof(RecordRetyped, b), 0, &GetMetaClassDescription<bool>);
        return d;
    }
};

// Record with member flags 0x2 on "s" and 0x1 on an extra member.
struct RecordFlagged {
    int a = 0;
    String s;
    bool b = false;
    int skipped = 0;

    static const char* GetMetaTypeName() { return "MetaTest::RecordFlagged"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sA, sS, sB, sSkipped;
        d->AddMember(&sA, "a", offsetof(RecordFlagged, a), 0, &GetMetaClassDescription<int>);
        // The flag belongs to this one member record; the description of String is passed as for
        // any other member and does not change.
        d->AddMember(&sS, "s", offsetof(RecordFlagged, s), eMetaMember_NoSizeBlock, &GetMetaClassDescription<String>);
        d->AddMember(&sB, "b", offsetof(RecordFlagged, b), 0, &GetMetaClassDescription<bool>);
        // The member is still added to the description, and only its flag marks it as left out of
        // serialization. Being last, it leaves the order of the first three members equal to
        // Record's.
        d->AddMember(&sSkipped, "skipped", offsetof(RecordFlagged, skipped), eMetaMember_NotSerialized,
                     &GetMetaClassDescription<int>);
        return d;
    }
};

// A base and a class deriving from it at a non-zero offset.
struct Base {
    int mBaseValue = 0;

    static const char* GetMetaTypeName() { return "MetaTest::Base"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sValue;
        d->mLifecycle = &MetaLifecycle<Base>::kTable;
        d->AddMember(&sValue, "mBaseValue", offsetof(Base, mBaseValue), 0, &GetMetaClassDescription<int>);
        return d;
    }
};

// First base of Derived. Its int takes up space, which pushes Base away from offset 0, and that
// int is not listed in the description.
struct Other {
    int mOther = 0;

    static const char* GetMetaTypeName() { return "MetaTest::Other"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d) { return d; }
};

// Holds two Base objects, one inherited and one as a member, so the type alone cannot tell them
// apart in the description; the base class flag does. With 4-byte ints, Other is at 0, Base at 4
// and mNotABase at 8.
struct Derived : Other, Base {
    Base mNotABase; // a plain member of the base type: never followed by casts

    static const char* GetMetaTypeName() { return "MetaTest::Derived"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sOther, sBase, sPlain;
        d->mLifecycle = &MetaLifecycle<Derived>::kTable;
        // The literal 0 holds because Other is the first base. Changing the order of the bases
        // would make it wrong.
        d->AddMember(&sOther, "Baseclass_Other", 0, eMetaMember_BaseClass, &GetMetaClassDescription<Other>);
        // Measures the offset on a real object: the cast to Base moves the pointer to the
        // inherited part, and the distance in bytes from the start of the object is the offset, 4
        // with 4-byte ints. The object is const without an initializer, which compiles because the
        // ints in it have default values.
        const Derived probe;
        const auto baseOffset = static_cast<uint32_t>(reinterpret_cast<const char*>(static_cast<const Base*>(&probe)) -
                                                      reinterpret_cast<const char*>(&probe));
        d->AddMember(&sBase, "Baseclass_Base", baseOffset, eMetaMember_BaseClass, &GetMetaClassDescription<Base>);
        const uint32_t plainOffset = MetaMemberOffset(&Derived::mNotABase);
        // Flags 0 make this an ordinary member, although its type is the same as that of the base
        // registered above.
        d->AddMember(&sPlain, "mNotABase", plainOffset, 0, &GetMetaClassDescription<Base>);
        return d;
    }
};

} // namespace meta_test

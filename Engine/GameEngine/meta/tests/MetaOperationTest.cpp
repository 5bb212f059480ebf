/*
 * Exercises how operations are attached to a type description, looked up, run over members and
 * answered by the default functions. Small local types install functions that log into the shared
 * gCalls, so a test can compare which function answered and in what order. Lookup goes by
 * operation id, and PerformMetaOperation and ApplyToMembers also take a fallback for types without
 * a record of their own. The later tests call the defaults directly, mostly with a request object
 * that carries the input in and the result out. Operation and member records are static because
 * descriptions keep pointers to them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/checksum/CRC32.h"
#include "core/text/String.h"
#include "Install/EngineInstall.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "MetaTestTypes.h"
#include "support/ConsoleCapture.h"

namespace {

using velmora_test::ConsoleCapture;
using velmora_test::ConsoleLine;

// An entry is the function's mark, a colon and the member name, such as "1:a", with a dash where
// no member was passed.
std::vector<std::string> gCalls;

MetaOpResult Answer0(void*, MetaClassDescription*, MetaMemberDescription* m, void*)
{
    gCalls.push_back(std::string("0:") + (m ? m->mName : "-"));
    return eMetaOp_Fail;
}
MetaOpResult Answer1(void*, MetaClassDescription*, MetaMemberDescription* m, void*)
{
    gCalls.push_back(std::string("1:") + (m ? m->mName : "-"));
    return eMetaOp_Succeed;
}
// Answers neither success nor failure; ApplyToMembers is expected not to count this as a failure.
MetaOpResult Answer2(void*, MetaClassDescription*, MetaMemberDescription* m, void*)
{
    gCalls.push_back(std::string("2:") + (m ? m->mName : "-"));
    return eMetaOp_NotImplemented;
}
// Logs with its own letter, so the list shows where it ran in place of a type's own function.
MetaOpResult Fallback(void*, MetaClassDescription*, MetaMemberDescription* m, void*)
{
    gCalls.push_back(std::string("f:") + (m ? m->mName : "-"));
    return eMetaOp_Succeed;
}

constexpr int kTestOp = eMetaOpFortySix;

// N gives the type its name and default value, F is its answer to kTestOp. A null F leaves the
// type without a record, which is the case that needs a fallback.
template <int N, MetaOperation F>
struct Answering {
    int mValue = N;
    static const char* GetMetaTypeName()
    {
        // Composed on the first call and then kept, one string per instantiation. An N outside 0
        // to 2 is named "none", so two such types would share a name.
        static const char* const name = MetaComposeTemplateTypeName("MetaTest::Answering", {N == 0   ? "0"
                                                                                            : N == 1 ? "1"
                                                                                            : N == 2 ? "2"
                                                                                                     : "none"});
        return name;
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        // Each instantiation has its own record. It must outlive this call, because the
        // description's list links to it.
        static MetaOperationDescription sOp;
        if constexpr (F != nullptr)
            d->InstallSpecializedOperation(&sOp, kTestOp, F);
        return d;
    }
};
using Fails = Answering<0, Answer0>;
using Succeeds = Answering<1, Answer1>;
using NotImplemented = Answering<2, Answer2>;
using Silent = Answering<3, nullptr>;

// The failing member stands second, so a walk that stopped at the first failure would miss c and
// d.
struct Mixed {
    Succeeds a;
    Fails b;
    NotImplemented c;
    Silent d;
    static const char* GetMetaTypeName() { return "MetaTest::Mixed"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* desc)
    {
        static MetaMemberDescription sA, sB, sC, sD;
        desc->AddMember(&sA, "a", offsetof(Mixed, a), 0, &GetMetaClassDescription<Succeeds>);
        // The flag sits on the failing member on purpose: if flags filtered the walk, "0:b" would
        // be absent and the result would turn to true.
        desc->AddMember(&sB, "b", offsetof(Mixed, b), eMetaMember_NotSerialized, &GetMetaClassDescription<Fails>);
        desc->AddMember(&sC, "c", offsetof(Mixed, c), 0, &GetMetaClassDescription<NotImplemented>);
        desc->AddMember(&sD, "d", offsetof(Mixed, d), 0, &GetMetaClassDescription<Silent>);
        return desc;
    }
};

// Mixed without its failing member; what remains is a success, a not-implemented answer and a
// member with no record.
struct NoFailure {
    Succeeds a;
    NotImplemented c;
    Silent d;
    static const char* GetMetaTypeName() { return "MetaTest::NoFailure"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* desc)
    {
        static MetaMemberDescription sA, sC, sD;
        desc->AddMember(&sA, "a", offsetof(NoFailure, a), 0, &GetMetaClassDescription<Succeeds>);
        desc->AddMember(&sC, "c", offsetof(NoFailure, c), 0, &GetMetaClassDescription<NotImplemented>);
        desc->AddMember(&sD, "d", offsetof(NoFailure, d), 0, &GetMetaClassDescription<Silent>);
        return desc;
    }
};

// Starts with no members and no operations, so the tests decide what its list holds.
struct OpsHost {
    static const char* GetMetaTypeName() { return "MetaTest::OpsHost"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d) { return d; }
};

std::vector<int> OperationIds(MetaClassDescription* d)
{
    std::vector<int> ids;
    // Follows the links directly, because GetOperation would reorder the list being inspected.
    for (MetaOperationDescription* op = d->mFirstOperation; op; op = op->mNext)
        ids.push_back(op->mId);
    return ids;
}

TEST(MetaOperationTest, FirstInstalledRecordStaysInForce)
{
    MetaClassDescription* d = GetMetaClassDescription<OpsHost>();
    // Static, since a linked record stays in the description's list after the test has returned.
    static MetaOperationDescription first, second, third, other;
    d->InstallSpecializedOperation(&first, kTestOp, Answer1);
    // Uses a different function for the same id, so a replacement would show up in the lookup
    // below.
    d->InstallSpecializedOperation(&second, kTestOp, Answer0);
    EXPECT_EQ(d->GetOperation(kTestOp), &Answer1);
    EXPECT_EQ(second.mNext, nullptr); // left unlinked

    // The record form: same id, other function.
    third.mId = kTestOp;
    third.mFunction = Answer2;
    d->InstallSpecializedOperation(&third);
    EXPECT_EQ(d->GetOperation(kTestOp), &Answer1);

    // Installing the same record again changes nothing.
    d->InstallSpecializedOperation(&first, kTestOp, Answer1);
    d->InstallSpecializedOperation(&other, eMetaOpToString, Answer2);
    // New records go to the head, so the later eMetaOpToString comes first. kTestOp appears once
    // although it was offered four times.
    EXPECT_EQ(OperationIds(d), (std::vector<int>{eMetaOpToString, kTestOp}));
}

TEST(MetaOperationTest, LookupMovesAFoundRecordToTheHeadAndAMissLeavesTheOrder)
{
    MetaClassDescription* d = GetMetaClassDescription<OpsHost>();
    static MetaOperationDescription a, b, c;
    d->InstallSpecializedOperation(&a, eMetaOpLock, Answer1);
    d->InstallSpecializedOperation(&b, eMetaOpUnlock, Answer1);
    d->InstallSpecializedOperation(&c, eMetaOpScriptLock, Answer1);
    // The type is shared with the test above and may already hold other records, so the order is
    // compared with this copy and not with a fixed list.
    const std::vector<int> before = OperationIds(d);
    EXPECT_EQ(before[0], eMetaOpScriptLock);

    EXPECT_EQ(d->GetOperation(eMetaOpArithmetic), nullptr);
    EXPECT_EQ(OperationIds(d), before);

    // After the three installs this id stands third, behind eMetaOpScriptLock and eMetaOpUnlock,
    // so finding it requires a real move.
    EXPECT_EQ(d->GetOperation(eMetaOpLock), &Answer1);
    EXPECT_EQ(OperationIds(d)[0], eMetaOpLock);
    // An unchanged length shows that the record was moved, neither duplicated nor dropped from the
    // list.
    EXPECT_EQ(OperationIds(d).size(), before.size());
}

TEST(MetaOperationTest, ApplyToMembersVisitsEveryMemberAndFailsOnAnyZero)
{
    Mixed object;
    gCalls.clear();
    // One failure makes the whole result false, yet the log below still holds the members after
    // it.
    EXPECT_FALSE(MetaClassDescription::ApplyToMembers(&object, GetMetaClassDescription<Mixed>(), nullptr, kTestOp,
                                                      Fallback, nullptr));
    // Member flags play no part; the member without an implementation gets the fallback.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"1:a", "0:b", "2:c", "f:d"}));

    NoFailure fine;
    gCalls.clear();
    EXPECT_TRUE(MetaClassDescription::ApplyToMembers(&fine, GetMetaClassDescription<NoFailure>(), nullptr, kTestOp,
                                                     nullptr, nullptr));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"1:a", "2:c"})); // no fallback: 2, counted as success

    // With no members there is nothing to visit, so a null object is accepted and the result is
    // true.
    EXPECT_TRUE(MetaClassDescription::ApplyToMembers(nullptr, GetMetaClassDescription<OpsHost>(), nullptr, kTestOp,
                                                     Fallback, nullptr));
}

TEST(MetaOperationTest, ApplyToMembersPassesEachMembersAddress)
{
    struct Capture {
        static MetaOpResult Record(void* object, MetaClassDescription* type, MetaMemberDescription*, void* user)
        {
            // The user pointer arrives unchanged; here it is the vector that collects address and
            // type pairs.
            static_cast<std::vector<std::pair<void*, MetaClassDescription*>>*>(user)->push_back({object, type});
            return eMetaOp_Succeed;
        }
    };
    meta_test::Record record;
    std::vector<std::pair<void*, MetaClassDescription*>> seen;
    // Record is passed as the fallback, so the three entries depend on the member types having no
    // record for this id. A type with its own function would be missing from the list.
    MetaClassDescription::ApplyToMembers(&record, GetMetaClassDescription<meta_test::Record>(), nullptr,
                                         eMetaOpFiftyThree, Capture::Record, &seen);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, &record.a);
    EXPECT_EQ(seen[0].second, GetMetaClassDescription<int>());
    EXPECT_EQ(seen[1].first, &record.s);
    EXPECT_EQ(seen[1].second, GetMetaClassDescription<String>());
    EXPECT_EQ(seen[2].first, &record.b);
}

TEST(MetaOperationTest, ComparisonAndArithmeticFallbacksReportOncePerType)
{
    // Must exist before the first call, because its text is compared as a whole at the end.
    ConsoleCapture cap;
    ComparisonRequest request;
    meta_test::Record a, b;
    request.mpOther = &b;
    MetaClassDescription* record = GetMetaClassDescription<meta_test::Record>();
    // Three calls give three failures but a single line of output: the report is limited, not the
    // result.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PerformMetaOperation(&a, record, nullptr, eMetaOpComparison, MetaOperation_Comparison, &request),
                  eMetaOp_Fail);
    // A failed comparison leaves the request without any relation, so a caller cannot mistake it
    // for equality.
    EXPECT_FALSE(request.mbEqual || request.mbGreater || request.mbLess);
    // Pairs a Record with the description of Base, which brings a second type name into the
    // report.
    MetaOperation_Comparison(&a, GetMetaClassDescription<meta_test::Base>(), nullptr, &request);
    // Reports are counted per function as well as per type: Record was already named for
    // Comparison and is still named once here. The null request is not a problem for this default.
    MetaOperation_Arithmetic(&a, record, nullptr, nullptr);
    MetaOperation_Arithmetic(&a, record, nullptr, nullptr);

    EXPECT_EQ(cap.Text(), "Need to implement MetaOperation_Comparison for \"MetaTest::Record\"\n"
                          "Need to implement MetaOperation_Comparison for \"MetaTest::Base\"\n"
                          "Need to implement MetaOperation_Arithmetic for \"MetaTest::Record\"\n");
}

TEST(MetaOperationTest, EquivalenceDefaultComparesTheDescribedSize)
{
    struct SixBytes {
        unsigned char bytes[8];
        static const char* GetMetaTypeName() { return "MetaTest::SixBytes"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
        {
            d->mSize = 6; // described smaller than the C++ type
            return d;
        }
    };
    SixBytes a{{1, 2, 3, 4, 5, 6, 7, 8}};
    // Differs from a at indexes 6 and 7, both beyond the 6 described bytes, so the two count as
    // equal.
    SixBytes b{{1, 2, 3, 4, 5, 6, 9, 9}};
    EquivalenceRequest request;
    request.mpOther = &b;
    MetaOperation_Equivalence(&a, GetMetaClassDescription<SixBytes>(), nullptr, &request);
    EXPECT_TRUE(request.mbEqual);
    // Index 5 is the last byte inside the described size; 6 against 0 must now be noticed.
    b.bytes[5] = 0;
    MetaOperation_Equivalence(&a, GetMetaClassDescription<SixBytes>(), nullptr, &request);
    EXPECT_FALSE(request.mbEqual);
}

TEST(MetaOperationTest, CollectTypedFindsWantedObjectsAndBaseParts)
{
    meta_test::Derived derived;
    {
        // Two Base objects: the base part is not a Base member, the plain member is.
        CollectTypedInfo info(GetMetaClassDescription<meta_test::Base>());
        MetaOperation_CollectTyped(&derived, GetMetaClassDescription<meta_test::Derived>(), nullptr, &info);
        ASSERT_EQ(info.mResults->mSize, 2u); // through "Baseclass_Base" as a member, then mNotABase
        // The cast applies the offset of the base part, which is the address the walk has to
        // record.
        EXPECT_EQ(info.mResults->mpItems[0], static_cast<meta_test::Base*>(&derived));
        EXPECT_EQ(info.mResults->mpItems[1], &derived.mNotABase);
    }
    {
        // The object itself is of the wanted type: recorded, not searched further.
        CollectTypedInfo info(GetMetaClassDescription<meta_test::Derived>());
        MetaOperation_CollectTyped(&derived, GetMetaClassDescription<meta_test::Derived>(), nullptr, &info);
        ASSERT_EQ(info.mResults->mSize, 1u);
        EXPECT_EQ(info.mResults->mpItems[0], &derived);
    }
    {
        // Derived types by their base part.
        CollectTypedInfo info(GetMetaClassDescription<meta_test::Other>());
        // With this flag an object whose base is the wanted type counts as well. What gets
        // recorded is the address of that base part, not the start of the Derived object.
        info.mFlags = CollectTypedInfo::eCollectDerived;
        MetaOperation_CollectTyped(&derived, GetMetaClassDescription<meta_test::Derived>(), nullptr, &info);
        ASSERT_EQ(info.mResults->mSize, 1u);
        EXPECT_EQ(info.mResults->mpItems[0], static_cast<meta_test::Other*>(&derived));
    }
    {
        // Growth past the first 8 items.
        CollectTypedInfo info(GetMetaClassDescription<int>());
        int values[20] = {};
        for (int& v : values)
            EXPECT_TRUE(info.Add(&v));
        EXPECT_EQ(info.mResults->mSize, 20u);
        // Twenty items fit neither in 8 nor in 16, so growth by doubling ends at 32.
        EXPECT_EQ(info.mResults->mCapacity, 32u);
        EXPECT_EQ(info.mResults->mpItems[19], &values[19]);
    }
}

TEST(MetaOperationTest, SmallDefaultsGiveTheirFixedAnswers)
{
    String name("unchanged");
    // Object and type are null throughout this test, so these defaults must answer without reading
    // either.
    EXPECT_EQ(MetaOperation_GetObjectName(nullptr, nullptr, nullptr, &name), eMetaOp_Fail);
    // The name is overwritten although the call reports failure, unlike the text below, which both
    // string defaults leave alone.
    EXPECT_EQ(name, "Z6 Object");

    String text("keep");
    EXPECT_EQ(MetaOperation_ToString(nullptr, nullptr, nullptr, &text), eMetaOp_Fail);
    EXPECT_EQ(MetaOperation_FromString(nullptr, nullptr, nullptr, &text), eMetaOp_Fail);
    EXPECT_EQ(text, "keep");

    float length = 5.0f;
    EXPECT_EQ(MetaOperation_GetLength(nullptr, nullptr, nullptr, &length), eMetaOp_Fail);
    // The output is reset to zero even though the result is a failure.
    EXPECT_EQ(length, 0.0f);

    EXPECT_EQ(MetaOperation_NotImplemented(nullptr, nullptr, nullptr, nullptr), eMetaOp_NotImplemented);
    EXPECT_EQ(MetaOperation_LoadDependentResources(nullptr, nullptr, nullptr, nullptr), eMetaOp_NotImplemented);
    // With neither a record nor a fallback, the call itself answers not implemented.
    EXPECT_EQ(
        PerformMetaOperation(nullptr, GetMetaClassDescription<OpsHost>(), nullptr, eMetaOpThirtyNine, nullptr, nullptr),
        eMetaOp_NotImplemented);
}

TEST(MetaOperationTest, ObjectStateDefaultFoldsMembersInOrder)
{
    // Has to run before the fold, because the members contribute through the operations installed
    // for their types.
    RegisterEngineTypes<EngineLibrary::eMeta>();
    meta_test::Record r;
    r.a = 7;
    r.s = "xy";
    r.b = true;
    ObjectStateAccumulator state;
    EXPECT_EQ(MetaOperation_ObjectState(&r, GetMetaClassDescription<meta_test::Record>(), nullptr, &state),
              eMetaOp_Succeed);
    ObjectStateAccumulator byHand;
    // The int 7 gives four bytes, low byte first; the string gives its characters without length
    // or terminator, and the bool one byte.
    const unsigned char bytes[] = {7, 0, 0, 0, 'x', 'y', 1};
    // A CRC carried on from member to member equals one CRC over the joined bytes, so this also
    // fixes the member order.
    byHand.mCrc = CRC32(0, bytes, sizeof(bytes));
    EXPECT_EQ(state.mCrc, byHand.mCrc);

    ObjectStateAccumulator empty;
    meta_test::EmptyBlocked nothing;
    EXPECT_EQ(MetaOperation_ObjectState(&nothing, GetMetaClassDescription<meta_test::EmptyBlocked>(), nullptr, &empty),
              eMetaOp_Succeed);
    // An object that contributes no bytes leaves the CRC at its starting value of 0.
    EXPECT_EQ(empty.mCrc, 0u);
}

} // namespace

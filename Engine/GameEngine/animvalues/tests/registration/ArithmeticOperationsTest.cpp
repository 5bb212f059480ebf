/*
 * Checks addition and subtraction through the meta operation system, from registration to result.
 * The two helpers pack operands into an ArithmeticRequest and dispatch it through a type's
 * MetaClassDescription, so the tests exercise the same route for numbers, for codes that are
 * neither operation and for types without an installed handler. RegisterArithmeticOperations has
 * to run before a dispatch can find a handler, which is why each test starts with it.
 */
#include <gtest/gtest.h>

#include "animvalues/arithmetic/ArithmeticOperations.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/Long32.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "support/ConsoleCapture.h"

namespace {

// The operands are by-value copies, and the request holds only their addresses, which stay good
// because the call finishes before this function returns. The left operand travels as the object
// being operated on, the right one and the destination inside the request.
template <class T>
MetaOpResult RunArithmetic(T left, T right, int operation, T& result)
{
    ArithmeticRequest request;
    request.mOperation = operation;
    request.mpRight = &right;
    request.mpResult = &result;
    MetaClassDescription* type = GetMetaClassDescription<T>();
    return PerformMetaOperation(&left, type, nullptr, eMetaOpArithmetic, &MetaOperation_Arithmetic, &request);
}

// A failed status is recorded but does not stop the test, so the zero-initialised result is still
// returned and compared by the caller.
template <class T>
T Result(T left, T right, int operation)
{
    T result{};
    EXPECT_EQ(RunArithmetic(left, right, operation, result), eMetaOp_Succeed);
    return result;
}

} // namespace

TEST(ArithmeticOperationsTest, IntegersWrapInTheirWidth)
{
    RegisterArithmeticOperations();
    const int add = ArithmeticRequest::eAdd, sub = ArithmeticRequest::eSubtract;
    // 250 + 10 = 260, and 260 - 256 = 4.
    EXPECT_EQ(Result<unsigned char>(250, 10, add), 4);
    EXPECT_EQ(Result<unsigned char>(3, 5, sub), 254);
    EXPECT_EQ(Result<char>(char(127), 1, add), char(-128));
    EXPECT_EQ(Result<short>(-32768, 1, sub), 32767);
    EXPECT_EQ(Result<unsigned short>(65535, 2, add), 1);
    // The minimum is spelled as -2147483647 - 1 because 2147483648 on its own does not fit an int
    // literal.
    EXPECT_EQ(Result<int>(2147483647, 1, add), int(-2147483647 - 1));
    EXPECT_EQ(Result<Long32>(Long32(-2147483647 - 1), Long32(1), sub).mValue, 2147483647);
    EXPECT_EQ(Result<ULong32>(ULong32(0), ULong32(1), sub).mValue, 0xFFFFFFFFu);
    EXPECT_EQ(Result<int>(7, 9, sub), -2);
}

TEST(ArithmeticOperationsTest, FloatsInTheirOwnPrecision)
{
    RegisterArithmeticOperations();
    EXPECT_EQ(Result<float>(0.1f, 0.2f, ArithmeticRequest::eAdd), 0.1f + 0.2f);
    // In single precision the sum rounds to the same value as 0.3f. In double precision, below, it
    // lands one step above 0.3, so a double routed through float arithmetic would fail.
    EXPECT_EQ(Result<float>(0.1f, 0.2f, ArithmeticRequest::eAdd), 0.3f);
    EXPECT_EQ(Result<double>(0.1, 0.2, ArithmeticRequest::eAdd), 0.30000000000000004);
    EXPECT_EQ(Result<double>(1.0, 0.25, ArithmeticRequest::eSubtract), 0.75);
}

TEST(ArithmeticOperationsTest, OtherCodesWriteNothingAndAnswerOne)
{
    RegisterArithmeticOperations();
    int result = 55;
    // Code 2 stands for neither addition nor subtraction here. The preset 55 would reveal a write,
    // since 1 + 2 and 1 - 2 give 3 and -1.
    EXPECT_EQ(RunArithmetic<int>(1, 2, 2, result), eMetaOp_Succeed);
    EXPECT_EQ(result, 55);
}

TEST(ArithmeticOperationsTest, InstalledOnTheNineScalarsAndNoOthers)
{
    RegisterArithmeticOperations();
    // Registering a second time must leave the same set of types equipped.
    RegisterArithmeticOperations();
    EXPECT_NE(GetMetaClassDescription<char>()->GetOperation(eMetaOpArithmetic), nullptr);
    EXPECT_NE(GetMetaClassDescription<unsigned short>()->GetOperation(eMetaOpArithmetic), nullptr);
    EXPECT_NE(GetMetaClassDescription<ULong32>()->GetOperation(eMetaOpArithmetic), nullptr);
    EXPECT_NE(GetMetaClassDescription<double>()->GetOperation(eMetaOpArithmetic), nullptr);
    EXPECT_EQ(GetMetaClassDescription<bool>()->GetOperation(eMetaOpArithmetic), nullptr);
    // unsigned int has no handler although ULong32 has one: each has its own description.
    EXPECT_EQ(GetMetaClassDescription<unsigned int>()->GetOperation(eMetaOpArithmetic), nullptr);
    EXPECT_EQ(GetMetaClassDescription<Vector3>()->GetOperation(eMetaOpArithmetic), nullptr);
}

TEST(ArithmeticOperationsTest, UnsupportedTypesPrintTheirLineOnce)
{
    RegisterArithmeticOperations();
    velmora_test::ConsoleCapture capture;
    Vector3 a, b, result(9, 9, 9);
    EXPECT_EQ(RunArithmetic(a, b, ArithmeticRequest::eAdd, result), eMetaOp_Fail);
    // The repeated failure adds no text, while bool below still gets a line, so the message is
    // limited per type and not overall.
    EXPECT_EQ(RunArithmetic(a, b, ArithmeticRequest::eAdd, result), eMetaOp_Fail);
    EXPECT_EQ(result, Vector3(9, 9, 9));
    EXPECT_EQ(capture.Text(), "Need to implement MetaOperation_Arithmetic for \"Vector3\"\n");
    bool left = true, right = false, truth = true;
    EXPECT_EQ(RunArithmetic(left, right, ArithmeticRequest::eAdd, truth), eMetaOp_Fail);
    EXPECT_EQ(capture.Text(), "Need to implement MetaOperation_Arithmetic for \"Vector3\"\n"
                              "Need to implement MetaOperation_Arithmetic for \"bool\"\n");
}

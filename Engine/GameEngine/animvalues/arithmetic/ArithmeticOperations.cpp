#include "animvalues/arithmetic/ArithmeticOperations.h"

#include <cstring>
#include <type_traits>

#include "meta/GetMetaClassDescription.h"
#include "meta/Long32.h"
#include "meta/MetaClassDescription.h"

namespace {

// The operand type as a number: an unsigned long as its 32-bit word.
template <class T>
struct Number {
    using Type = T;
};
template <>
struct Number<ULong32> {
    using Type = uint32_t;
};

template <class N>
N Apply(N left, N right, int operation)
{
    if constexpr (std::is_integral_v<N>) {
        // Through the unsigned type of the same width, so overflow wraps.
        using U = std::make_unsigned_t<N>;
        const U a = static_cast<U>(left), b = static_cast<U>(right);
        return static_cast<N>(static_cast<U>(operation == ArithmeticRequest::eAdd ? a + b : a - b));
    } else {
        return operation == ArithmeticRequest::eAdd ? left + right : left - right;
    }
}

template <class T>
MetaOpResult Arithmetic(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    using N = typename Number<T>::Type;
    auto* request = static_cast<ArithmeticRequest*>(userData);
    if (!request || !object || !request->mpRight || !request->mpResult)
        return eMetaOp_Succeed;
    if (request->mOperation != ArithmeticRequest::eAdd && request->mOperation != ArithmeticRequest::eSubtract)
        return eMetaOp_Succeed;
    N left, right;
    static_assert(sizeof(N) == sizeof(T));
    std::memcpy(&left, object, sizeof(N));
    std::memcpy(&right, request->mpRight, sizeof(N));
    const N result = Apply<N>(left, right, request->mOperation);
    std::memcpy(request->mpResult, &result, sizeof(N));
    return eMetaOp_Succeed;
}

// One static entry per type; `function` works on T's bytes.
template <class T>
void Install(MetaOperation function = &Arithmetic<T>)
{
    static MetaOperationDescription sEntry;
    GetMetaClassDescription<T>()->InstallSpecializedOperation(&sEntry, eMetaOpArithmetic, function);
}

} // namespace

void RegisterArithmeticOperations()
{
    Install<char>();
    Install<unsigned char>();
    Install<short>();
    Install<unsigned short>();
    Install<int>();
    // A long is a 32-bit int here: one routine for both.
    Install<Long32>(&Arithmetic<int>);
    Install<ULong32>();
    Install<float>();
    Install<double>();
}

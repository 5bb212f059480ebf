/*
 * Requests the descriptions of container instances over numbers, strings, symbols, colours and
 * vectors, in one function run at start-up. The returned descriptions are dropped, since the calls
 * are made only for their effect. A container instance is a separate type for each combination of
 * template arguments, so describing one says nothing about another.
 */
#include "meta/ContainerRegistrations.h"

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/ContainerDescriptions.h"
#include "meta/Long32.h"
#include "meta/MathTypeDescriptions.h"

void RegisterContainerDescriptions()
{
    GetMetaClassDescription<ContainerInterface>();

    GetMetaClassDescription<DCArray<bool>>();
    GetMetaClassDescription<DCArray<int>>();
    GetMetaClassDescription<DCArray<float>>();
    GetMetaClassDescription<DCArray<unsigned short>>();
    GetMetaClassDescription<DCArray<ULong32>>();
    GetMetaClassDescription<DCArray<String>>();
    // Nested counts go on the wire: an outer array holding inner arrays of 3 and 0 strings writes
    // the count 2, then 3 and its strings, then 0.
    GetMetaClassDescription<DCArray<DCArray<String>>>();
    GetMetaClassDescription<DCArray<Color>>();
    GetMetaClassDescription<DCArray<Vector3>>();

    // The length is part of the type and is not written, so reading three stored elements as a
    // length of four would take the fourth from whatever follows.
    GetMetaClassDescription<SArray<unsigned short, 3>>();
    GetMetaClassDescription<SArray<int, 3>>();
    GetMetaClassDescription<SArray<float, 3>>();
    GetMetaClassDescription<SArray<int, 4>>();
    GetMetaClassDescription<SArray<ULong32, 3>>();
    GetMetaClassDescription<SArray<ULong32, 8>>();

    GetMetaClassDescription<DArray<bool>>();
    GetMetaClassDescription<DArray<int>>();
    GetMetaClassDescription<DArray<unsigned int>>();

    GetMetaClassDescription<Map<int, String>>();
    GetMetaClassDescription<Map<int, int>>();
    GetMetaClassDescription<Map<int, float>>();
    GetMetaClassDescription<Map<String, String>>();
    GetMetaClassDescription<Map<String, int>>();
    GetMetaClassDescription<Map<String, bool>>();
    GetMetaClassDescription<Map<String, float>>();
    GetMetaClassDescription<Map<String, Vector3>>();
    GetMetaClassDescription<Map<String, DCArray<String>>>();
    GetMetaClassDescription<Map<Symbol, float>>();
    GetMetaClassDescription<Map<Symbol, Symbol>>();
    GetMetaClassDescription<Map<Symbol, bool>>();
    GetMetaClassDescription<Map<Symbol, int>>();

    GetMetaClassDescription<Set<String>>();
    GetMetaClassDescription<Set<Symbol>>();
    GetMetaClassDescription<Set<int>>();
    GetMetaClassDescription<Set<ULong32>>();
}

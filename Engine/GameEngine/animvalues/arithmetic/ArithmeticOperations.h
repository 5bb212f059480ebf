#pragma once

#include "meta/MetaOperationId.h"

// Operation 42, Arithmetic: left (the object the operation runs on) plus or
// minus right, into storage the caller provides. Game-logic rules use it to
// change a property by an amount without knowing its type. Types without it
// take MetaOperation_Arithmetic, which prints its line once per type and
// answers 0.
struct ArithmeticRequest {
    enum : int { eAdd = 0, eSubtract = 1 };

    // Any other code computes nothing (and still answers 1).
    int mOperation = eAdd;
    const void* mpRight = nullptr;
    void* mpResult = nullptr;
};

// Installs operation 42 on char, unsigned char, short, unsigned short, int,
// long, unsigned long, float and double, in this order: integers wrap in
// their own width, floats compute in their own precision. A type that
// already has an operation 42 keeps it; a second run changes nothing.
void RegisterArithmeticOperations();

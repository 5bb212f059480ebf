#pragma once

// Checks an invariant the code relies on to stay memory-safe (a double free, a
// node linked twice): not bad input, which gets a console line and a failed
// result. A broken invariant is reported as
//     "Broken invariant: <condition> (<file>:<line>)"
// on the console (main thread, level 0) or else the platform debug output;
// then debug builds stop the process and release builds return from the
// calling function, with the value given after the condition when there is one:
//     CHECK_OR_RETURN(block != nullptr);        // in a function returning void
//     CHECK_OR_RETURN(index < mCount, false);
#define CHECK_OR_RETURN(condition, ...) \
    do { \
        if (__builtin_expect(!(condition), 0)) { \
            ReportBrokenInvariant(#condition, __FILE_NAME__, __LINE__); \
            return __VA_ARGS__; \
        } \
    } while (0)

// Reports the broken invariant and stops the process when stopping is on.
// Any thread.
void ReportBrokenInvariant(const char* condition, const char* file, int line);

// Whether a broken invariant stops the process: on in debug builds (NDEBUG
// not defined), off in release builds. Returns the previous setting; tests
// turn it off to see the release behaviour.
bool SetStopOnBrokenInvariant(bool stop);

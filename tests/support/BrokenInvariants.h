#pragma once

#include <string>

#include "core/console/Invariant.h"

namespace velmora_test {

// For its lifetime a broken invariant reports and returns, as in release
// builds, instead of stopping the test run.
class ReleaseInvariantChecks {
public:
    ReleaseInvariantChecks() : mbPrevious(SetStopOnBrokenInvariant(false)) {}
    ~ReleaseInvariantChecks() { SetStopOnBrokenInvariant(mbPrevious); }
    ReleaseInvariantChecks(const ReleaseInvariantChecks&) = delete;
    ReleaseInvariantChecks& operator=(const ReleaseInvariantChecks&) = delete;

private:
    bool mbPrevious;
};

// A report without its line number, so tests of other files' checks do not
// change when those files do: "Broken invariant: <condition> (<file>)".
inline std::string WithoutLine(const std::string& report)
{
    const size_t colon = report.rfind(':');
    if (colon == std::string::npos || report.empty() || report.back() != ')')
        return report;
    for (size_t i = colon + 1; i + 1 < report.size(); ++i)
        if (report[i] < '0' || report[i] > '9')
            return report;
    return report.substr(0, colon) + ")";
}

} // namespace velmora_test

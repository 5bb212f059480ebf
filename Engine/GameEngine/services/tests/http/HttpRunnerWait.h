#pragma once

#include <chrono>
#include <thread>

#include "services/http/HttpRequest.h"

namespace http_test {

// Until every script request has finished on its worker; false after a
// limit that only guards a hang.
inline bool WaitForHttpRequests()
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (HttpRequestRunner::GetInFlightCount() > 0) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace http_test

#pragma once

// Nothing thrown inside the control may reach the host: the window procedure
// and the exports run their work through Firewall, which turns any exception
// into the entry's failure result.

#include <exception>
#include <utility>

template <class Result, class Body>
Result Firewall(Result failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return failure;
    }
}

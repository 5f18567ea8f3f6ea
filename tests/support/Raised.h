#pragma once

#include "base/GavError.h"

// The number of the GavError that f raises; 0 when it raises none.
template <typename F>
int RaisedError(F&& f) {
    try {
        f();
    } catch (const GavError& e) {
        return e.number();
    }
    return 0;
}

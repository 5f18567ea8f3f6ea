/*
 * Both functions end in PassFault; PassingOn's handler holds pool by reference and must not
 * outlive it.
 */
#include "GoOn.h"

#include "model/Pool.h"

void PassFault(Pool& pool, const GavError& e) {
    if (pool.OnPassedFault)
        pool.OnPassedFault(e);
    else
        ShowError(e);
}

OnFault PassingOn(Pool& pool) {
    return [&pool](const GavError& e) { PassFault(pool, e); };
}

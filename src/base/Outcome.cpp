/*
 * Builds a failed outcome from a GavError, which the header only forward-declares.
 */
#include "Outcome.h"

#include "GavError.h"

Outcome Outcome::Failed(const GavError& e, bool told) {
    return Outcome(Kind::Failed, e.description(), e.number(), told);
}

#pragma once

#include "base/GavError.h"

class Pool;

// Errors that a workflow steps past: a count, a row, a ranking or the chances that could not be
// worked out, after which the step goes on as the person saw it go on (the message, then the
// rest of the step). The pool's OnPassedFault says what the front end makes of them: the windows
// leave it empty and the error is shown; gavctl shows it and fails the command.

// Gives e to the pool's OnPassedFault, or shows it when there is none.
void PassFault(Pool& pool, const GavError& e);

// The same as a handler, for a lower step that goes on past one row or sheet.
OnFault PassingOn(Pool& pool);

// Runs step; an error it raises is passed on (PassFault) and gives false. The workflow goes on.
template <typename F>
bool GoOn(Pool& pool, F&& step) {
    try {
        step();
        return true;
    } catch (const GavError& e) {
        PassFault(pool, e);
        return false;
    }
}

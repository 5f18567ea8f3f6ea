#pragma once

#include "base/Outcome.h"

class CWeek;
class Pool;

// Reopens a Locked, Correcting or Finished week: it becomes Unlocked (5) and is saved, so that a
// manager may change its sheets and spreads and lock it again. Managers only; a week in another
// state is refused with a message. Errors are shown; the week then keeps its status and the
// unlock has failed.
Outcome UnlockWeek(Pool& pool, CWeek& week);

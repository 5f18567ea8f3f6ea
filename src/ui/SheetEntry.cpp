#include "FSheet.h"
#include "WindowEntries.h"
#include "model/Pool.h"

void ShowPickSheet(Pool& pool, qint16 weekId) {
    if (!pool.Player)
        return;  // the pick sheet never opens without a logged-in player
    FSheet sheet(pool);
    sheet.FormLoad(weekId, pool.Player->PlayerId());
}

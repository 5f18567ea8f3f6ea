/*
 * Copies Action into the wrapped CDBUtil, then runs its FormLoad.
 */
#include "FDBUtil.h"

FDBUtil::FDBUtil(Pool& pool) : m_util(pool) {}

void FDBUtil::FormLoad() {
    m_util.Action = Action;
    m_util.FormLoad();
}

#pragma once

#include <QtGlobal>

#include "app/DBUtil.h"

class Pool;

// Backup and restore of the pool file from the windows: the file dialog, the overwrite question,
// the wait box while the file is copied and the messages, all through the prompts. A new one is
// made for every operation; it has no window of its own.
class FDBUtil {
  public:
    explicit FDBUtil(Pool& pool);

    qint16 Action = CDBUtil::Backup;  // set before FormLoad

    // Does the whole operation.
    void FormLoad();
    // The program must end now.
    bool Shutdown() const { return m_util.Shutdown(); }
    // The pool file was replaced by the chosen one.
    bool Restored() const { return m_util.Restored(); }

  private:
    CDBUtil m_util;
};

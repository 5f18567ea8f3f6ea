#pragma once

#include <QString>

#include "base/Outcome.h"

namespace OutputFile {

// The question every save asks before it writes a chosen file, shared by the windows' save
// dialogs and the command line: a refused target is reported ("<path> cannot be written: <why>",
// OK) and refused; an existing file asks "<path> already exists.\nDo you want to replace it?"
// (Yes and No, No the default) and is refused on No, with Err::FileExists (the file was kept).
// Done when the file may be written.
Outcome ConfirmTarget(const QString& path);

}  // namespace OutputFile

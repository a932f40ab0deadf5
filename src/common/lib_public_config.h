#pragma once

#include <QString>
#include <cstdint>

namespace Lib_Main {

// True when the folder exists at the end of the call; a missing folder is created. With
// `remplacer` a missing local folder is first replaced, in the caller's variable, by the suite's
// configuration folder. Each folder's answer is remembered for the rest of the run.
[[nodiscard]] bool CheckFolderFound(QString& dossier, bool remplacer);

} // namespace Lib_Main

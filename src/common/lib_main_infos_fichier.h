#pragma once

#include <QString>

namespace Lib_Main {

// The program's version text.
QString VersionApplication();

} // namespace Lib_Main

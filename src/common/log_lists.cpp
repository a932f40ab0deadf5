#include "common/log_lists.h"

namespace common {

// TODO(log): minimal home until the log lists land.
LogControls& logControls() {
    static LogControls controls;
    return controls;
}

} // namespace common

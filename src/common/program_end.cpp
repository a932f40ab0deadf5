#include <cstdio>
#include <cstdlib>
#include <utility>

#include "common/lib_public_log.h"

namespace Lib_Public {
namespace {

std::function<void()>& replacementEnd() {
    static std::function<void()> replacement;
    return replacement;
}

} // namespace

void setEndProgramNowForTests(std::function<void()> replacement) {
    replacementEnd() = std::move(replacement);
}

// TODO(log): the log issue's version writes the log list to the day file first.
void endProgramNow(int code) {
    if (replacementEnd()) {
        replacementEnd()();
        return;
    }
    std::fflush(nullptr);
    std::quick_exit(code);
}

} // namespace Lib_Public

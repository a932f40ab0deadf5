#pragma once

#include <QString>
#include <cstdint>

// The podcast module's helpers of the publication page's list.
namespace Lib_Podcast {

// The ten-character permission text of a listed entry: "l" for a link, "d" for a folder, "-"
// otherwise, then read, write and execute for the owner, the group and the others.
[[nodiscard]] QString LibFilePerms(const int32_t& Attributes, const bool& IsFolder);
// The value's decimal text with spaces added on the left up to the width; a longer text stands.
[[nodiscard]] QString LeftPad(const int64_t& Value, const int16_t& Width);
// Lists the remote current folder of the page's control `NoUL` into the page's list.
void ListDir(int16_t NoUL);

} // namespace Lib_Podcast

#pragma once

class QWidget;

namespace Lib_Look {

// A check box or option button whose caption is wider than the design gave it (the design was
// made for narrower fonts) grows to its caption, as far as its parent leaves room: a cut caption
// hides what the box means. It takes the free space on its row, rightwards first, and covers no
// other control nor its parent's border. Other controls are left as they are.
void widenToCaption(QWidget* control);

} // namespace Lib_Look

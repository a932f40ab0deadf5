#include "common/errors.h"
#include "platform/tags/tag_component.h"
#include "tags/frm_tag_mp3.h"
#include "tags/tag_fields.h"

using namespace Qt::StringLiterals;

platform::tags::TagComponent& FrmTagMP3::requiredTagComponent() {
    platform::tags::TagComponent* tag = tagComponent();
    if (tag == nullptr) {
        common::raise(common::err::ObjectRequired, u"Tag component not available"_s);
    }
    return *tag;
}

void FrmTagMP3::SaveTag() {
    common::ErrorScope scope(u"FrmTagMP3:SaveTag"_s);
    static_cast<void>(tags::saveTag(
        scope, [this]() -> platform::tags::TagComponent& { return requiredTagComponent(); },
        TxtMp3File.text(), shownFields()));
}

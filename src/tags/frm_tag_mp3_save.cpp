#include "common/errors.h"
#include "platform/tags/tag_component.h"
#include "platform/win/msgbox.h"
#include "tags/frm_tag_mp3.h"
#include "tags/tag_fields.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSaveProcedure = u"FrmTagMP3:SaveTag"_s;

// Why a save that a person asked for failed, in the user's words. The component's description
// tells a refusal that left the file untouched (a frame the save would lose, another change of
// the file under way) from any other failure.
QString failedSaveNotice(const QString& path, const common::Error& e) {
    QString why;
    const bool refused = e.number() == common::err::PathFileAccessError;
    if (refused && e.description().contains(u"frames that cannot be kept"_s)) {
        why = u"Le tag du fichier contient des informations qui ne peuvent pas être conservées "
              u"par l'enregistrement. Rien n'a été écrit dans le fichier."_s;
    } else if (refused && e.description().contains(u"under way"_s)) {
        why = u"Une autre modification de ce fichier est en cours (un autre enregistrement ou un "
              u"autre programme). Rien n'a été écrit dans le fichier : réessayez quand elle sera "
              u"terminée."_s;
    } else {
        why = u"Le fichier n'a pas pu être écrit ; la cause est notée dans la liste des "
              u"incidents."_s;
    }
    return u"Les tags ne sont pas enregistrés.\n\n"_s + path + u"\n\n"_s + why;
}

} // namespace

platform::tags::TagComponent& FrmTagMP3::requiredTagComponent() {
    platform::tags::TagComponent* tag = tagComponent();
    if (tag == nullptr) {
        common::raise(common::err::ObjectRequired, u"Tag component not available"_s);
    }
    return *tag;
}

bool FrmTagMP3::writeFields(common::ErrorScope& scope) {
    return tags::saveTag(
        scope, [this]() -> platform::tags::TagComponent& { return requiredTagComponent(); },
        TxtMp3File.text(), shownFields());
}

void FrmTagMP3::SaveTag() {
    common::ErrorScope scope(kSaveProcedure);
    static_cast<void>(writeFields(scope));
}

void FrmTagMP3::saveTagForUser() {
    common::ErrorScope scope(kSaveProcedure);
    const QString path = TxtMp3File.text();
    if (!writeFields(scope)) {
        platform::win::MsgBox(failedSaveNotice(path, scope.lastError()),
                              platform::win::mb::vbOKOnly + platform::win::mb::vbExclamation,
                              u"Tag mp3"_s);
    }
}

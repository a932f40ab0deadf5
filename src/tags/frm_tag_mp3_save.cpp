#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <utility>

#include "common/errors.h"
#include "platform/tags/tag_component.h"
#include "platform/tags/tag_file_writes.h"
#include "platform/win/event_pump.h"
#include "platform/win/msgbox.h"
#include "tags/frm_tag_mp3.h"
#include "tags/tag_fields.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSaveProcedure = u"FrmTagMP3:SaveTag"_s;

// Why a save that a person asked for failed, in the user's words, from the refusal the component
// names. Only a refusal that leaves the file untouched says that nothing was written.
QString failedSaveNotice(const QString& path, platform::tags::SaveRefusal refusal) {
    using platform::tags::SaveRefusal;
    QString why;
    switch (refusal) {
    case SaveRefusal::FramesNotKept:
        why = u"Le tag du fichier contient des informations qui ne peuvent pas être conservées "
              u"par l'enregistrement. Rien n'a été écrit dans le fichier."_s;
        break;
    case SaveRefusal::OtherChangeUnderWay:
        why = u"Une autre modification de ce fichier est en cours (un autre enregistrement ou un "
              u"autre programme). Rien n'a été écrit dans le fichier : réessayez quand elle sera "
              u"terminée."_s;
        break;
    case SaveRefusal::ChangedMeanwhile:
        why = u"Un autre programme a modifié, déplacé, remplacé ou supprimé ce fichier pendant "
              u"l'enregistrement. Ce qu'il a écrit est laissé tel quel, et les tags de "
              u"l'enregistrement ne sont pas écrits."_s;
        break;
    case SaveRefusal::TornTag:
        why = u"Un enregistrement précédent de ses tags a été interrompu, et les anciens tags "
              u"n'ont pas pu être remis en place. Rien n'a été écrit dans le fichier : rouvrez-le "
              u"pour en savoir plus."_s;
        break;
    case SaveRefusal::DiskFull:
        why = u"Le disque du fichier est plein. Libérez de la place, puis réessayez."_s;
        break;
    case SaveRefusal::FileNotWritable:
        why = u"Le fichier est en lecture seule, ou vous n'avez pas le droit de le modifier."_s;
        break;
    case SaveRefusal::FolderNotWritable:
        why = u"Le dossier du fichier est en lecture seule, ou vous n'avez pas le droit d'y créer "
              u"un fichier : la nouvelle version du fichier y est construite avant de remplacer "
              u"l'ancienne."_s;
        break;
    case SaveRefusal::None:
    case SaveRefusal::Other:
        why = u"Le fichier n'a pas pu être écrit ; la cause est notée dans la liste des "
              u"incidents."_s;
        break;
    }
    return u"Les tags ne sont pas enregistrés.\n\n"_s + path + u"\n\n"_s + why;
}

// While a save waits for another save of the same sound (up to a few seconds), the program keeps
// drawing its windows and shows a wait cursor; the person's clicks and keys wait for the save's
// end, so that nothing closes the window or starts a second save under it. The wait counts as
// every other that runs events: no publication request starts in it (its own event processing
// would hand the person's held clicks over under the save).
class AnsweringWhileWaiting {
public:
    AnsweringWhileWaiting()
        : m_waiting([this] {
            if (!m_cursor) {
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                m_cursor = true;
            }
            platform::win::pumpEvents(QEventLoop::ExcludeUserInputEvents);
        }) {}
    ~AnsweringWhileWaiting() {
        if (m_cursor) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
    AnsweringWhileWaiting(const AnsweringWhileWaiting&) = delete;
    AnsweringWhileWaiting& operator=(const AnsweringWhileWaiting&) = delete;

private:
    bool m_cursor = false;
    platform::tags::SaveLock::WhileWaiting m_waiting;
};

} // namespace

bool FrmTagMP3::closeWaitsForSave() {
    if (!m_saving) {
        return false;
    }
    m_closeAfterSave = true;
    return true;
}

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
    // One asked meanwhile (a click handed over by some event processing) never starts inside it.
    if (m_saving) {
        return;
    }
    m_saving = true;
    m_closeAfterSave = false;
    const QPointer<FrmTagMP3> self(this);
    const auto done = qScopeGuard([this, self] {
        if (self.isNull()) {
            return;
        }
        m_saving = false;
        // A close asked while the save ran happens now that nothing of the save is left.
        if (std::exchange(m_closeAfterSave, false) && instance() == this) {
            unload();
        }
    });
    common::ErrorScope scope(kSaveProcedure);
    const QString path = TxtMp3File.text();
    bool written = false;
    {
        const AnsweringWhileWaiting answering;
        written = writeFields(scope);
    }
    if (!written) {
        const platform::tags::TagComponent* tag = tagComponent();
        platform::win::MsgBox(
            failedSaveNotice(path, tag != nullptr ? tag->lastRefusal()
                                                  : platform::tags::SaveRefusal::Other),
            platform::win::mb::vbOKOnly + platform::win::mb::vbExclamation, u"Tag mp3"_s);
    }
}

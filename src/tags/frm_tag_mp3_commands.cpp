// The commands of the tag window: pictures and comments of the tag held in memory, and the
// buttons below the pages.

#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidgetItem>
#include <memory>

#include "common/errors.h"
#include "common/frm_input_box.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_access.h"
#include "platform/controls/list_view.h"
#include "platform/controls/rich_text_box.h"
#include "platform/tags/tag_component.h"
#include "platform/win/msgbox.h"
#include "tags/frm_tag_mp3.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

using tags::kTagWindowModule;
// Labels and patterns alternate between the bars, and kPictureFilterIndex counts the pairs from 1:
// an entry put before the JPEG pair shifts the position that the index has to hold.
const QString kPictureFilter =
    u"Fichiers Bitmap|*.bmp|Fichiers JPEG|*.jpg;*.jpeg|Fichiers GIF|*.gif"_s;
// The JPEG entry is offered first.
constexpr int kPictureFilterIndex = 2;

// The position (from 1) of the list's selected row; raises when no row is selected.
int selectedPosition(const platform::controls::ListView* list) {
    // The current item stands for the selected row here, so the callers work on the row that the
    // person last clicked or reached with the keys.
    QTreeWidgetItem* item = list->currentItem();
    if (item == nullptr) {
        common::raise(common::err::ObjectRequired, u"No selected row"_s);
    }
    // Qt counts rows from 0 while the tag's pictures and comments are asked for from 1: the first
    // row gives 1. This only holds while the list shows the entries in the tag's own order.
    return list->indexOfTopLevelItem(item) + 1;
}

// Text of the selected row's first column, which is the entry's description. With no row selected,
// the raise of selectedPosition passes through to the caller.
QString selectedLabel(const platform::controls::ListView* list) {
    return list->topLevelItem(selectedPosition(list) - 1)->text(0);
}

// Asks whether to remove the entry of the list's selected row: "Yes" goes on. Without a selected
// row the question cannot be formed; that failure is logged and the removal is still tried.
bool removalConfirmed(common::ErrorScope& scope, QWidget* owner,
                      const platform::controls::ListView* list, const QString& question) {
    int32_t answer = mb::vbYes;
    // The label is read while the question is being built, so a missing row fails the step before
    // the box opens. `asked` is then false and the function returns true without an answer.
    const bool asked = scope.step([&] {
        answer = platform::win::MsgBox(question + selectedLabel(list) + u"' ?"_s,
                                       mb::vbYesNo + mb::vbCritical, mainwindow::mainWindowTitle(),
                                       owner);
    });
    return !asked || answer == mb::vbYes;
}

// A step of a picture command that takes a file: the dialog's cancel ends the command unlogged,
// a missing file is stepped over unlogged, anything else is logged and the command goes on.
// False when the command must end.
template <typename F>
bool pictureStep(common::ErrorScope& scope, F&& f,
                 std::source_location where = std::source_location::current()) {
    bool cancelled = false;
    // `where` is a default argument, evaluated where pictureStep is called: a logged failure thus
    // carries the place in the command and not this line.
    scope.step(
        [&] {
            // The attempt turns a raise into a result, so that its number can be looked at before
            // the scope sees a failure. Cancelled only sets the flag and FileNotFound only
            // returns, so both leave the step as a success.
            const platform::Result<void> done = platform::attempt(f);
            if (done) {
                return;
            }
            const int32_t number = done.error().number();
            if (number == common::err::Cancelled) {
                cancelled = true;
            } else if (number != common::err::FileNotFound) {
                // Thrown again inside the step, the error reaches the scope as if `f` had run
                // there directly; pictureStep still returns true and the command goes on.
                throw done.error();
            }
        },
        where);
    return !cancelled;
}

} // namespace

// Ties the buttons and the two lists to their handlers. It must run once, when the controls exist:
// connections to lambdas are not merged, so a second call would run each handler twice for one
// click.
void FrmTagMP3::connectCommands() {
    connect(cmdAddPicture, &QPushButton::clicked, this, [this] { cmdAddPicture_Click(); });
    connect(cmdChangePicture, &QPushButton::clicked, this, [this] { cmdChangePicture_Click(); });
    connect(cmdDeletePicture, &QPushButton::clicked, this, [this] { cmdDeletePicture_Click(); });
    connect(cmdAddComment, &QPushButton::clicked, this, [this] { cmdAddComment_Click(); });
    connect(cmdChangeComment, &QPushButton::clicked, this, [this] { cmdChangeComment_Click(); });
    connect(cmdDeleteComment, &QPushButton::clicked, this, [this] { cmdDeleteComment_Click(); });
    connect(CommandClear, &QPushButton::clicked, this, [this] { CommandClear_Click(); });
    connect(CommandImporter, &QPushButton::clicked, this, [this] { CommandImporter_Click(); });
    connect(CommandEnregistrer, &QPushButton::clicked, this,
            [this] { CommandEnregistrer_Click(); });
    connect(CommandFermer, &QPushButton::clicked, this, [this] { CommandFermer_Click(); });

    // A double click edits the row's label (its description) in place; the label changed by
    // that edit, and only by it, goes to the list's AfterLabelEdit.
    const auto labelEdits = [this](platform::controls::ListView* list,
                                   void (FrmTagMP3::*afterLabelEdit)(int16_t&, QString&)) {
        // The list's own ways of opening an editor are off, which leaves the double click below as
        // the one that raises the `editing` flag.
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // One flag for each list, shared by the three lambdas below. It has to outlive this call,
        // hence the shared pointer that the connections keep alive.
        auto editing = std::make_shared<bool>(false);
        connect(list, &QTreeWidget::itemDoubleClicked, this,
                [list, editing](QTreeWidgetItem* item, int) {
                    {
                        // Changing an item's flags makes the list emit itemChanged as a new text
                        // does. The blocker holds that signal back and ends with the inner braces,
                        // before the editor opens, so the edit's own signal gets through.
                        const QSignalBlocker quiet(list);
                        item->setFlags(item->flags() | Qt::ItemIsEditable);
                    }
                    *editing = true;
                    // The flag is already up when the editor opens, so no change made by the edit
                    // can come before it.
                    list->editItem(item, 0);
                });
        // The delegate hands over the new text before it closes the editor, so itemChanged still
        // finds the flag up; after that it is down again, also when the edit was given up. The
        // connection is to the delegate that the list has now: another one set later would leave
        // the flag up.
        connect(list->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                [editing] { *editing = false; });
        connect(list, &QTreeWidget::itemChanged, this,
                [this, editing, afterLabelEdit](QTreeWidgetItem* item, int column) {
                    // Rows filled or changed by the program come here too, with the flag down, and
                    // are passed over. Without this test a refill would write its labels back into
                    // the tag.
                    if (*editing && column == 0) {
                        int16_t cancel = 0;
                        // The row already shows the new text at this point; the handler's work is
                        // to carry it into the tag held in memory.
                        QString label = item->text(0);
                        (this->*afterLabelEdit)(cancel, label);
                    }
                });
    };
    labelEdits(lstImages, &FrmTagMP3::lstImages_AfterLabelEdit);
    labelEdits(lstComments, &FrmTagMP3::lstComments_AfterLabelEdit);
}

// Returns the chosen path without outer blanks, or raises Cancelled, which pictureStep turns into
// the end of the command.
QString FrmTagMP3::choosePictureFile() {
    // A sound's picture is most often kept beside it: the dialog opens on the sound's folder.
    const QString sound = TxtMp3File.text();
    // The initial folder keeps its last backslash: "C:\Sons\a.mp3" gives "C:\Sons\". Without a
    // backslash lastIndexOf gives -1, so left(0) leaves the folder empty.
    const std::optional<QString> choice =
        platform::win::showFileDialog({.kind = platform::win::FileDialogRequest::Kind::OpenFile,
                                       .title = {},
                                       .initialFolder = sound.left(sound.lastIndexOf(u'\\') + 1),
                                       .filter = kPictureFilter,
                                       .filterIndex = kPictureFilterIndex,
                                       .fileName = {}},
                                      Frm_Main::isLoaded() ? Frm_Main::instance() : nullptr);
    if (!choice) {
        common::raise(common::err::Cancelled);
    }
    return choice->trimmed();
}

// Picture file, then description, then the tag, then the list. The picture enters the tag held in
// memory; the sound's file is written by a later save.
void FrmTagMP3::cmdAddPicture_Click() {
    common::ErrorScope scope(kTagWindowModule + u"cmdAddPicture_Click"_s);
    QString file;
    // Only a cancel returns here. After any other failure `file` is still empty, and the next test
    // ends the command.
    if (!pictureStep(scope, [&] { file = choosePictureFile(); })) {
        return;
    }
    if (file.isEmpty() || file == u"*") {
        return;
    }
    QString description;
    // The result is ignored on purpose of the flow: a description that could not be asked for
    // stays empty and gets the default text below, and the picture is still added.
    pictureStep(scope, [&] {
        description = FrmInputBox::InputBox(QString(), u"Description"_s,
                                            u"Entrez une description:"_s, QString());
    });
    if (description.trimmed().isEmpty()) {
        description = u"Description de l'image"_s;
    }
    pictureStep(scope, [&] { requiredTagComponent().Pictures().Add(file, description); });
    // The refill is a step of its own, so the list is brought up to date with the tag even when
    // Add failed. Positions count from 1, so 0 names no row.
    pictureStep(scope, [&] {
        int16_t selectedPicture = 0;
        FillPictures(selectedPicture);
    });
}

// Replaces the image of the selected entry. The file is asked for first; a missing selection only
// shows afterwards, as a logged failure.
void FrmTagMP3::cmdChangePicture_Click() {
    common::ErrorScope scope(kTagWindowModule + u"cmdChangePicture_Click"_s);
    QString file;
    if (!pictureStep(scope, [&] { file = choosePictureFile(); })) {
        return;
    }
    if (file.isEmpty() || file == u"*") {
        return;
    }
    int16_t line = 0;
    pictureStep(scope, [&] {
        // The position is stored before the replacement, so a failed ReplaceImage still refills
        // the list with the person's row. With no row selected it stays 0 and the tag is not
        // changed.
        line = static_cast<int16_t>(selectedPosition(lstImages));
        requiredTagComponent().Pictures().Item(line).ReplaceImage(file, QString());
    });
    pictureStep(scope, [&] { FillPictures(line); });
}

void FrmTagMP3::cmdDeletePicture_Click() {
    common::ErrorScope scope(kTagWindowModule + u"cmdDeletePicture_Click"_s);
    if (removalConfirmed(scope, this, lstImages, u"Voulez-vous supprimer l'image '"_s)) {
        // The position is read anew. If the question failed for want of a row, this raises again
        // inside the step and Remove is not reached.
        scope.step([&] { requiredTagComponent().Pictures().Remove(selectedPosition(lstImages)); });
    }
    int16_t selectedPicture = 0;
    // The list is refilled after a "No" as well, and after a failed removal, so it shows what the
    // tag holds.
    FillPictures(selectedPicture);
}

// Called by the itemChanged connection of connectCommands. The new label becomes the description
// of the picture at the current row's position.
void FrmTagMP3::lstImages_AfterLabelEdit(int16_t& /*Cancel*/, QString& NewString) {
    common::ErrorScope scope(kTagWindowModule + u"lstImages_AfterLabelEdit"_s);
    scope.step([&] {
        requiredTagComponent()
            .Pictures()
            .Item(selectedPosition(lstImages))
            .setDescription(NewString);
    });
}

void FrmTagMP3::cmdAddComment_Click() {
    common::ErrorScope scope(kTagWindowModule + u"cmdAddComment_Click"_s);
    // A failed question gives an empty text and the second one is still asked.
    const QString description = scope.step(
        [&] {
            return FrmInputBox::InputBox(QString(), u"Description"_s, u"Entrez une description:"_s,
                                         QString());
        },
        QString());
    const QString text = scope.step(
        [&] {
            return FrmInputBox::InputBox(QString(), u"Commentaire"_s, u"Entrez un commentaire:"_s,
                                         QString());
        },
        QString());
    // One of the two is enough: a description "Note" with no text is added, while two blank
    // answers end the command without touching the tag.
    if (description.trimmed().isEmpty() && text.trimmed().isEmpty()) {
        return;
    }
    // Add takes the text first and the description second, the reverse of the order in which they
    // were asked.
    scope.step([&] { requiredTagComponent().Comments().Add(text, description); });
    int16_t selected = 0;
    FillComments(selected);
}

// The new text comes from the window's TxtComment box, not from a dialog; the description stays as
// it is, since lstComments_AfterLabelEdit changes that.
void FrmTagMP3::cmdChangeComment_Click() {
    common::ErrorScope scope(kTagWindowModule + u"cmdChangeComment_Click"_s);
    int16_t line = 0;
    scope.step([&] {
        // Stored before the change for the refill below, as in cmdChangePicture_Click.
        line = static_cast<int16_t>(selectedPosition(lstComments));
        requiredTagComponent().Comments().Item(line).setText(TxtComment->Text());
    });
    FillComments(line);
}

void FrmTagMP3::cmdDeleteComment_Click() {
    common::ErrorScope scope(kTagWindowModule + u"cmdDeleteComment_Click"_s);
    if (removalConfirmed(scope, this, lstComments, u"Voulez-vous supprimer le commentaire '"_s)) {
        // As for a picture, a missing row raises before Remove, and the refill below runs in any
        // case.
        scope.step(
            [&] { requiredTagComponent().Comments().Remove(selectedPosition(lstComments)); });
    }
    int16_t selected = 0;
    FillComments(selected);
}

void FrmTagMP3::lstComments_AfterLabelEdit(int16_t& /*Cancel*/, QString& NewString) {
    common::ErrorScope scope(kTagWindowModule + u"lstComments_AfterLabelEdit"_s);
    scope.step([&] {
        requiredTagComponent()
            .Comments()
            .Item(selectedPosition(lstComments))
            .setDescription(NewString);
    });
}

void FrmTagMP3::CommandClear_Click() {
    common::ErrorScope scope(kTagWindowModule + u"CommandClear_Click"_s);
    // The fallback 0 is not vbYes, so a question that could not be shown removes nothing.
    // removalConfirmed goes the other way and lets its command try.
    const int32_t answer = scope.step(
        [&] {
            return platform::win::MsgBox(u"Voulez-vous supprimer les tags du fichier?"_s,
                                         mb::vbYesNo + mb::vbQuestion,
                                         mainwindow::mainWindowTitle(), this);
        },
        int32_t{0});
    if (answer != mb::vbYes) {
        return;
    }
    const QString file = TxtMp3File.text();
    // Each removal is a step of its own, so a failure of one is logged and the next is still tried
    // on the same path.
    scope.step([&] { requiredTagComponent().RemoveTagsA(file); });
    scope.step([&] { requiredTagComponent().RemoveTagsC(file); });
    scope.step([&] { requiredTagComponent().RemoveTagsB(file); });
    // This one takes no path: it empties the comments of the tag held in memory.
    scope.step([&] { requiredTagComponent().Comments().Clear(); });
}

void FrmTagMP3::CommandImporter_Click() {
    ImportTag();
}

void FrmTagMP3::CommandEnregistrer_Click() {
    // Returns at once when a save is already running, so a second click cannot start another
    // inside it.
    saveTagForUser();
}

void FrmTagMP3::CommandFermer_Click() {
    // True means that a save is running and the close has been noted; saveTagForUser then unloads
    // the window when it ends. Unloading here would take the window away under the save.
    if (closeWaitsForSave()) {
        return;
    }
    FrmTagMP3::unload();
}

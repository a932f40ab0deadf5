// A box or a file dialog whose owner window is destroyed while it waits (by code that ran in the
// box's own loop, as a request arriving meanwhile can run) goes with its owner: its loop ends,
// nobody answered, and the program runs on.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include <gtest/gtest.h>

#include "platform/win/msgbox.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

using MsgBoxOwnerGone = testsupport::TestSiteFixture;

enum class Gone { DeletedLater, Deleted };

// Runs `ask` with a shown owner window that the first timer event of the dialog's loop destroys,
// `how` it says; whether the dialog was shown and whether it is gone afterwards.
struct Outcome {
    bool shown = false;
    bool dialogGone = false;
};
template <typename Dialog>
Outcome destroyOwnerWhileAsking(Gone how, const std::function<void(QWidget*)>& ask) {
    auto* owner = new QWidget;
    owner->resize(300, 200);
    owner->show();
    const QPointer<QWidget> watched = owner;
    Outcome outcome;
    QPointer<Dialog> dialog;
    QTimer opened;
    opened.setSingleShot(true);
    QObject::connect(&opened, &QTimer::timeout, [&] {
        dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        outcome.shown = !dialog.isNull();
        if (how == Gone::DeletedLater) {
            watched->deleteLater();
        } else {
            delete watched.data();
        }
    });
    opened.start(0);
    ask(owner);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull()) << "the owner was destroyed";
    delete watched.data();
    outcome.dialogGone = dialog.isNull();
    return outcome;
}

TEST_F(MsgBoxOwnerGone, AMessageBoxGoesWithItsOwnerAndAnswersNothing) {
    for (const Gone how : {Gone::DeletedLater, Gone::Deleted}) {
        SCOPED_TRACE(how == Gone::DeletedLater ? "deleted later" : "deleted");
        int32_t answer = mb::vbYes;
        const Outcome o = destroyOwnerWhileAsking<QMessageBox>(how, [&](QWidget* owner) {
            answer = platform::win::MsgBox(u"Voulez-vous supprimer les tags du fichier?"_s,
                                           mb::vbYesNo + mb::vbQuestion, u"Titre"_s, owner);
        });
        EXPECT_TRUE(o.shown);
        EXPECT_TRUE(o.dialogGone);
        EXPECT_EQ(answer, platform::win::kNoAnswer);
    }
    // The next box of the program is shown and answered as ever.
    QTimer next;
    next.setSingleShot(true);
    QObject::connect(&next, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->button(QMessageBox::No)->click();
        }
    });
    next.start(0);
    EXPECT_EQ(platform::win::MsgBox(u"Encore ?"_s, mb::vbYesNo, u"Titre"_s), mb::vbNo);
}

TEST_F(MsgBoxOwnerGone, AFileDialogGoesWithItsOwnerAndChoosesNothing) {
    for (const Gone how : {Gone::DeletedLater, Gone::Deleted}) {
        SCOPED_TRACE(how == Gone::DeletedLater ? "deleted later" : "deleted");
        std::optional<QString> chosen = u"?"_s;
        const Outcome o = destroyOwnerWhileAsking<QFileDialog>(how, [&](QWidget* owner) {
            chosen = platform::win::showFileDialog(
                {.kind = platform::win::FileDialogRequest::Kind::OpenFile,
                 .title = u"Image"_s,
                 .initialFolder = u"C:\\"_s,
                 .filter = u"Fichiers JPEG|*.jpg"_s,
                 .filterIndex = 1,
                 .fileName = {}},
                owner);
        });
        EXPECT_TRUE(o.shown);
        EXPECT_TRUE(o.dialogGone);
        EXPECT_FALSE(chosen.has_value());
    }
}

} // namespace

/*
 * Checks French texts and substitute fonts on real Qt widgets. The dialog test makes a file on
 * disk, then has a helper open the program's save dialog on it twice, without and with the
 * overwrite prompt. That call blocks until the dialog closes, so a timer running inside it reads
 * the texts and presses the buttons. The font test installs the design fonts first, then asks Qt
 * which families it really picks.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/controls/system_fonts.h"
#include "platform/win/msgbox.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

class SystemFontsTest : public testsupport::TestSiteFixture {};

// Saves over an existing file through a real dialog and reports what the user was shown: the
// dialog's buttons and labels, and whether Qt asked its own overwrite question.
struct SaveOverExisting {
    QStringList texts;
    bool qtAsked = false;
    std::optional<QString> chosen;
};

SaveOverExisting saveOverExisting(const platform::win::FileDialogRequest& request) {
    SaveOverExisting seen;
    bool accepted = false;
    // Destroyed on return, so its handler, which holds references to this function's locals,
    // cannot outlive them.
    QTimer poll; // of this call only
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Looked for first: Qt's question is modal above the file dialog, and left unanswered it
        // would keep showFileDialog from returning.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.qtAsked = true;
            box->button(QMessageBox::Yes)->click();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Once accepted, later ticks only wait for a question; they neither collect the texts
        // twice nor accept again.
        if (dialog == nullptr || !dialog->isVisible() || accepted) {
            return;
        }
        for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            seen.texts << b->text();
        }
        for (const QLabel* l : dialog->findChildren<QLabel*>()) {
            seen.texts << l->text();
        }
        accepted = true;
        // The name box holds the existing file: the dialog's Save button, as the user presses it.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    poll.start();
    seen.chosen = platform::win::showFileDialog(request);
    return seen;
}

} // namespace

TEST_F(SystemFontsTest, FileDialogsSpeakFrenchAndAskNoOverwriteQuestionUnlessTold) {
    ASSERT_TRUE(platform::controls::installFrenchTranslation())
        << "Debian's qt6-translations-l10n holds qt_fr.qm";
    QDir().mkpath(site.native(u"C:\\Sons"_s));
    // An empty file is enough: it only has to exist for an overwrite question to arise.
    QFile existing(site.native(u"C:\\Sons\\emission.mp3"_s));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    for (const bool prompt : {false, true}) {
        SCOPED_TRACE(prompt);
        platform::win::FileDialogRequest request;
        request.kind = platform::win::FileDialogRequest::Kind::SaveFile;
        request.filter = u"mp3|*.mp3"_s;
        request.fileName = u"C:\\Sons\\emission.mp3"_s;
        request.overwritePrompt = prompt;
        const SaveOverExisting seen = saveOverExisting(request);
        EXPECT_TRUE(seen.texts.contains(u"Annuler"_s)) << seen.texts.join(u" | "_s).toStdString();
        EXPECT_FALSE(seen.texts.contains(u"Cancel"_s));
        EXPECT_EQ(seen.qtAsked, prompt);
        EXPECT_EQ(seen.chosen, std::optional<QString>(u"C:\\Sons\\emission.mp3"_s));
    }
}

TEST_F(SystemFontsTest, DesignFontsResolveToDebianFontsOfTheirWidths) {
    platform::controls::installDesignFonts();
    struct Case {
        QString design;
        QString debian;
    };
    const Case cases[] = {{u"Arial"_s, u"Liberation Sans"_s},
                          {u"Times New Roman"_s, u"Liberation Serif"_s},
                          {u"Courier New"_s, u"Liberation Mono"_s},
                          {u"MS Sans Serif"_s, u"Liberation Sans"_s},
                          {u"Tahoma"_s, u"Liberation Sans"_s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design.toStdString());
        // QFontInfo gives the family actually matched, while QFont::family would just repeat the
        // name asked for.
        EXPECT_EQ(QFontInfo(QFont(c.design, 9)).family(), c.debian)
            << "Debian's fonts-liberation is installed";
    }
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), u"Liberation Sans"_s);
    // Read with pointSizeF, as pointSize is an integer and would lose the quarter point.
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), 8.25);
}

#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <deque>
#include <optional>

#include <gtest/gtest.h>

#include "common/frm_input_box.h"
#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "log_capture.h"
#include "mainwindow/frm_main.h"
#include "platform/tags/tag_component.h"
#include "platform/win/msgbox.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "tag_files.h"
#include "tags/frm_tag_mp3.h"
#include "test_site.h"

namespace tagtest {

using namespace Qt::StringLiterals;

// The tag window over an MP3 of the test, with the main window's pages built and every question
// of the window answered by the test: the file dialog, the input box and the message box.
class TagWindowTest : public testsupport::TestSiteFixture {
protected:
    testsupport::SeamGuards seams;
    Frm_Main* main = nullptr;
    FrmTagMP3* w = nullptr;
    QString mp3;

    // The dialog's next answer (nothing: cancelled) and the requests it saw.
    std::optional<QString> chosen;
    std::vector<platform::win::FileDialogRequest> dialogs;
    // The input box's answers in turn (empty once used up) and the requests it saw.
    std::deque<QString> answers;
    std::vector<InputBoxRequest> inputs;
    // The message box's answer and what it was asked.
    int32_t answer = platform::win::mb::vbYes;
    std::vector<platform::win::MsgBoxRequest> boxes;
    // Runs when the input box is asked, before it answers.
    std::function<void()> whileAsking;

    void SetUp() override {
        // The options window's folders start from the program folder: one of this site, not
        // the current folder that the test binaries running side by side share.
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\Feedmill\\"_s;
        Lib_Public::PbSDossierLocal[0] = u"C:\\Tarvik\\Local\\"_s;
        QDir().mkpath(site.native(Lib_Public::PbSDossierLocal[0]));
        seams.set(&platform::win::setFileDialogAnswerer,
                  [this](const platform::win::FileDialogRequest& r) {
                      dialogs.push_back(r);
                      return chosen;
                  });
        seams.set(&FrmInputBox::setAnswerer, [this](const InputBoxRequest& r) {
            inputs.push_back(r);
            if (whileAsking) {
                whileAsking();
            }
            if (answers.empty()) {
                return QString();
            }
            QString a = answers.front();
            answers.pop_front();
            return a;
        });
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
        main = Frm_Main::instance();
        main->setWindowTitle(u"Feedmill - Radio"_s);
        mp3 = path(u"son.mp3"_s);
        makeMp3(mp3);
        w = FrmTagMP3::instance();
        w->TxtMp3File.setText(mp3);
    }

    void TearDown() override {
        FrmTagMP3::unload();
        FrmTagMP3::setComponentAvailable(true);
        Frm_Main::unload();
        FrmSetup::unload();
        Lib_Public::resetPublicGlobals();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString path(const QString& name) const { return site.root() + u"/"_s + name; }

    // A small image file of the test; its bytes.
    QByteArray image(const QString& file, const char* format, QColor colour) const {
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(colour);
        EXPECT_TRUE(img.save(file, format));
        return fileBytes(file);
    }

    platform::tags::TagComponent& tag() { return *w->tagComponent(); }

    // The error entries logged since the last LogCapture began: the incident list keeps them
    // also once the options window has sent the log lines to the file.
    static QStringList errorEntries() {
        QStringList errors;
        for (const QString& line : common::logControls().ListeIncidents.lines()) {
            if (testsupport::logText(line).trimmed().startsWith(u"Err:"_s)) {
                errors << testsupport::logText(line);
            }
        }
        return errors;
    }

    QStringList rows(const QTreeWidget* list) const {
        QStringList r;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c) {
                cells << list->topLevelItem(i)->text(c);
            }
            r << cells.join(u'|');
        }
        return r;
    }
};

} // namespace tagtest

// The options window's FTP connection rows: "..." tries the row's connection in the FTP test
// window, "Emission" copies it onto the show page.
#include "common/errors.h"
#include "common/numbers.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "publishing/frm_setup_ftp_test.h"
#include "publishing/frm_setup_publishing.h"
#include "publishing/ftp_field_boxes.h"
#include "publishing/remote_path.h"

using namespace Qt::StringLiterals;

void FrmSetupPublishing::CommandFTPTester_Click(int16_t Index) {
    common::ErrorScope scope(u"FrmSetup:CommandFTPTester_Click"_s);
    scope.step([&] {
        const publishing::FtpFieldBoxes row = publishing::optionsFtpRow(Index);
        if (!row.complete()) {
            return;
        }
        FrmSetupFTPTest* test = FrmSetupFTPTest::showOver(publishing::optionsWindow());
        const int32_t port = common::toInt32(common::leadingNumber(row.port->Text()));
        test->TesterCnx(row.server->Text(), port, row.user->Text(), row.password->Text(),
                        row.folder->Text(), Index);
    });
}

void FrmSetupPublishing::CommandFTPTrfEmission_Click(int16_t Index) {
    common::ErrorScope scope(u"FrmSetup:CommandFTPTrfEmission_Click"_s);
    scope.step([&] {
        const publishing::FtpFieldBoxes row = publishing::optionsFtpRow(Index);
        const publishing::FtpFieldBoxes show = publishing::showPageFtpBoxes();
        if (!row.complete() || !show.complete()) {
            return;
        }
        // The show page takes them as typed, which marks the show modified; "Retry" stays.
        publishing::writeField(show.server, row.server->Text());
        publishing::writeField(show.port, row.port->Text());
        publishing::writeField(show.user, row.user->Text());
        publishing::writeField(show.password, row.password->Text());
        // The folder goes with its final "/": the uploads write the file's name right after it.
        publishing::writeField(show.folder, publishing::withFinalSlash(row.folder->Text()));
        show.mode->setListIndex(row.mode->ListIndex());
    });
}

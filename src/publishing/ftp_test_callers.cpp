/*
 * Lists the widgets from which an FTP test can be asked, for one request index. The boxes come
 * from the finders of ftp_field_boxes.h, and the button that opens the test is added after them.
 * If one control of the connection is lacking, the list is empty rather than partial.
 */
#include "publishing/ftp_test_callers.h"

#include <QPushButton>
#include <QWidget>

#include "mainwindow/frm_main_access.h"
#include "mainwindow/frm_main_champs.h"
#include "mainwindow/frm_main_page_controls.h"
#include "platform/controls/text_box.h"
#include "publishing/ftp_field_boxes.h"

using namespace Qt::StringLiterals;

namespace publishing {

namespace {

constexpr int16_t kShowPage = -1;
constexpr int16_t kLastOptionsRow = 11;

} // namespace

QList<const QWidget*> ftpTestCallers(int16_t index) {
    if (index < kShowPage || index > kLastOptionsRow) {
        return {};
    }
    const FtpFieldBoxes boxes = index == kShowPage ? showPageFtpBoxes() : optionsFtpRow(index);
    if (!boxes.complete()) {
        return {};
    }
    // The mode box has to exist for the set to be complete, but it is not put in the list.
    QList<const QWidget*> fields{boxes.server, boxes.port, boxes.user, boxes.password,
                                 boxes.folder};
    if (index == kShowPage) {
        fields << mainwindow::mainWindow<Frm_MainPages>().CommandEmission.at(
            emission::commande::ChoisirServeur);
    } else if (QWidget* options = optionsWindow(); options != nullptr) {
        fields << options->findChild<QPushButton*>(u"CommandFTPTester(%1)"_s.arg(index));
    }
    return fields;
}

} // namespace publishing

/*
 * Copies the current text of four boxes of the options window into plain strings, so that later
 * edits there do not alter what a caller already holds.
 */
#include "mainwindow/direct_upload_options.h"

#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "settings/frm_setup.h"

namespace mainwindow {

DirectUploadOptions directUploadOptions() {
    const FrmSetup* setup = FrmSetup::instance();
    return {.pattern = setup->TextUploadFormatSon->Text(),
            .podcastFormat = setup->ComboPodcastSonFormat->Text(),
            .webSite = setup->TexteDefaultWebSite->Text(),
            .stationName = setup->TexteNomRadio->Text()};
}

} // namespace mainwindow

// The options a publication reads from the options window. It lives beside the main window,
// which sees both the options window and the publication.
#include "publishing/publication_settings.h"

#include "common/lib_public_chemins.h"
#include "common/numbers.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "settings/frm_setup.h"

namespace publishing {

namespace {

// A setting list's text read as the number it starts with, to the nearest whole number.
int32_t leadingCount(const QString& text) {
    return common::toInt32(common::leadingNumber(text));
}

} // namespace

PublicationSettings readPublicationSettings(common::ErrorScope& scope) {
    PublicationSettings s;
    FrmSetup* setup = FrmSetup::instance();
    scope.step([&] {
        s.singleEpisode = setup->CheckRadioEnvoi[1]->Value() == 1;
        s.htmlFeed = setup->CheckRadioEnvoi[2]->Value() == 1;
        s.datedFeedName = setup->CheckRadioEnvoi[3]->Value() == 1;
    });
    scope.step([&] { s.format = setup->ComboPodcastSonFormat->Text().toLower(); });
    scope.step([&] { s.frequency = leadingCount(setup->ComboPodCastSonFrequence->Text()); });
    scope.step([&] { s.bitRate = leadingCount(setup->ComboPodCastSonBitRate->Text()); });
    scope.step([&] { s.uploadFolder = Lib_Public::CheckRep(setup->TexteDossier[0]->Text()); });
    s.setupTitle = setup->windowTitle();
    s.queue = setup->ListeSonsAUploader;
    return s;
}

} // namespace publishing

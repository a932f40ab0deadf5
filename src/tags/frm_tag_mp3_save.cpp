#include <array>

#include "common/errors.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/text_box.h"
#include "platform/tags/tag_component.h"
#include "tags/frm_tag_mp3.h"
#include "tags/tag_dates.h"

using namespace Qt::StringLiterals;

platform::tags::TagComponent& FrmTagMP3::requiredTagComponent() {
    platform::tags::TagComponent* tag = tagComponent();
    if (tag == nullptr) {
        common::raise(common::err::ObjectRequired, u"Tag component not available"_s);
    }
    return *tag;
}

void FrmTagMP3::SaveTag() {
    common::ErrorScope scope(u"FrmTagMP3:SaveTag"_s);
    const QString chemin = TxtMp3File.text();

    scope.step([&] { requiredTagComponent().setV1Title(TexteTitre->text()); });
    scope.step([&] { requiredTagComponent().setV1Artist(TexteArtiste->text()); });
    scope.step([&] { requiredTagComponent().setV1Year(TexteAnnee->text()); });
    scope.step([&] { requiredTagComponent().setV1Album(TexteAlbum->text()); });
    scope.step([&] { requiredTagComponent().setV1FifthField(QString()); });
    scope.step([&] { requiredTagComponent().WriteID3v1(chemin); });

    // The frames in the order they are set, each with its control's text as it stands.
    const std::array<std::pair<const char*, QString>, 20> trames{{
        {"TPE1", TexteArtiste->text()},
        {"TIT2", TexteTitre->text()},
        {"TIT3", TexteSousTitre->text()},
        {"TXXX", TexteInformation->text()},
        {"TALB", TexteAlbum->text()},
        {"TCON", ComboGenre->currentText()},
        {"TLAN", TexteLangue->text()},
        {"TYER", TexteAnnee->text()},
        {"TDAT", tagdates::tdatOfDate(DTPickerArticlePublicationDate->Value())},
        {"TPUB", TexteEditeur->text()},
        {"TCOM", TexteComposer->text()},
        {"TCOP", TexteCopyright->text()},
        {"TOWN", TexteOwner->text()},
        {"TRSN", TexteRadioName->text()},
        {"TRSO", TexteRadioOwner->text()},
        {"UFID", TexteUniqueFileIdentifier->text()},
        {"USER", TexteTermOfUse->text()},
        {"WXXX", TexteURLUser->text()},
        {"WOAR", TexteURLArtiste->text()},
        {"TSSE", TexteSoftware->text()},
    }};
    for (const auto& [id, texte] : trames) {
        scope.step([&] { requiredTagComponent().SetFrame(QString::fromLatin1(id), texte); });
    }
    scope.step([&] { requiredTagComponent().WriteID3v2(chemin); });
}

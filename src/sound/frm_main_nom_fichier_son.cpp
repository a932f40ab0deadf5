/*
 * Builds the name of an episode's sound file from a pattern, a date and the values that can fill
 * the pattern. The caller's arguments come first, and the boxes of the episode and programme pages
 * replace the empty ones. A second format is read from the sound settings window, and
 * sound::buildSoundName puts everything together.
 */
#include <QString>
#include <cstddef>

#include "common/date_vb.h"
#include "common/errors.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "settings/frm_setup_access.h"
#include "sound/frm_setup_sound.h"
#include "sound/nom_fichier_son.h"

using namespace Qt::StringLiterals;

namespace {

// Page boxes that stand in for an empty argument.

// The text of box `index` of a page, empty when the page has no such box.
template <typename Boxes> QString boxText(const Boxes& boxes, std::size_t index) {
    // The size is tested before the element is read, so an index past the end or a box not yet
    // created gives an empty text.
    return index < boxes.size() && boxes[index] != nullptr ? boxes[index]->Text() : QString();
}

} // namespace

QString Frm_MainSound::DetermineNomFichierSon(const QString& FormatChaine,
                                              const common::DateVb& LocDate, const QString& LibTK,
                                              const QString& LibCategorie,
                                              const QString& EmissionId, const QString& EmissionLib,
                                              const QString& ArticleId, const QString& ArticleLib,
                                              const QString& ArticleOrdre) {
    common::ErrorScope scope(u"Frm_Main:DetermineNomFichierSon"_s, -1);
    // An empty argument takes what the page shows now; a blank one is kept.
    const auto orPage = [](const QString& argument, const QString& page) {
        return argument.isEmpty() ? page : argument;
    };
    // The five identifiers, titles and order number can fall back on the page. LibTK and
    // LibCategorie are passed as received, even when empty.
    sound::PatternValues values{
        .emissionId =
            orPage(EmissionId, boxText(self().TexteArticle, article::texte::CodeEmission)),
        .emissionLib = orPage(EmissionLib, boxText(self().TexteEmission, emission::texte::Titre)),
        .articleId = orPage(ArticleId, boxText(self().TexteArticle, article::texte::Code)),
        .articleLib = orPage(ArticleLib, boxText(self().TexteArticle, article::texte::Titre)),
        .articleOrder = orPage(ArticleOrdre, boxText(self().TexteArticle, article::texte::Ordre)),
        .libTK = LibTK,
        .categoryLabel = LibCategorie,
    };
    // The settings format does not replace FormatChaine: both go to buildSoundName. It is empty if
    // the combo cannot be read.
    const QString format = scope.step(
        [] { return settings::setupWindow<FrmSetupSound>().ComboPodcastSonFormat->Text(); },
        QString());
    return scope.step([&] { return sound::buildSoundName(FormatChaine, LocDate, values, format); },
                      QString());
}

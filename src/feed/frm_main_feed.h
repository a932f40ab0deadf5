#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "common/stub_seam.h"
#include "common/window_facet.h"

class Frm_Main;

// The feed's members of the main window: the template placeholders and the feed writers.
class Frm_MainFeed : public common::WindowFacet<Frm_Main, Frm_MainFeed> {
public:
    void InitGeneralBalises();
    // Stores one placeholder's label and text at (column, row); out of the table, the two
    // stores are reported and nothing is stored.
    void InitGeneralBalisesAddListe(int16_t column, int16_t row, const QString& label,
                                    const QString& placeholder);

    // Feed writers: each gives the path it wrote, empty when it wrote nothing.
    QString FluxGenererContenu();
    // `ModeUpload` links sounds and image as they will stand on the web server; `Fichier` empty
    // writes "Flux.html" in the temporary folder; `FichierJPG` names the published image.
    // `ownEpisode`, on the website road, is the episode the page is published for alone: a page
    // that would go without it (its item template gives no lines) is not written.
    QString FluxGenererHTML(bool ModeUpload, const QString& Fichier, const QString& FichierJPG,
                            const QString& ownEpisode = QString());
    // The export XML of a show and its episodes, read from base 0; lists the sounds to upload in
    // the options window's upload lists. Gives the path written, empty when nothing was.
    QString FluxGenereXML(const QString& EmissionId, const QString& ArticleId,
                          const QString& Fichier, const QString& FichierJPGLocal,
                          const QString& FichierJPG, const QString& FichierSon,
                          const bool& Convertir);
    // Feed values: Sens 0 prepares a value for a feed file (letter changes and XML escaping),
    // -1 reads back the byte pairs and entities of older feeds, any other value changes nothing.
    static QString RemplaceLettreAccentuee(const QString& Chaine, const int16_t& Sens);
    // The language code after the first ":" of a language list text, trimmed.
    static QString ExtraireLanguage(const QString& Chaine);
    // The encoding name between the first "(" and the ")" after it; "UTF-8" otherwise.
    static QString ExtraireEncodage(const QString& Chaine);
    // Tests replace the path each writer answers: the stub gets the writer ("Module:Procedure")
    // and the path it wrote, and answers the path the caller receives.
    struct FeedWrittenTag;
    using FeedWrittenStub =
        common::StubSeam<FeedWrittenTag, QString(const QString& writer, const QString& written)>;

    // The feed-template placeholders: labels and tags of shows (0) and episodes (1).
    static constexpr int kPlaceholderRows = 32;
    std::array<std::array<QString, kPlaceholderRows>, 2> PvSLibelleBalise{};
    std::array<std::array<QString, kPlaceholderRows>, 2> PvSBalise{};

private:
    // The feed writers' work, without their probes.
    QString writeFeedContent();
    QString writeFeedHtml(bool ModeUpload, const QString& Fichier, const QString& FichierJPG,
                          const QString& ownEpisode);
};

#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "common/observer_seam.h"
#include "common/window_facet.h"

class Frm_Main;

// The fill of a page from a grid row: running, and the row shown.
struct TInitDetail {
    bool EnCours = false;
    int32_t NoLigne = 0;
};

// The records' members of the main window: the pages' record state, the fill of a page from
// its grid row, and the "Données" menu and grid tools that create, delete, duplicate and save.
class Frm_MainRecords : public common::WindowFacet<Frm_Main, Frm_MainRecords> {
public:
    // Highlights in grid Idx (0 shows, 1 episodes) the row of the record its page shows, and no
    // row for a page without a stored record: the grid never points at another record.
    void highlightPageRecord(int16_t Idx);
    void highlightPageRecords();
    // Shows row NoLig of grid Idx (0 shows, 1 episodes) on its page; SubAppelant names the caller.
    void AfficherDetailDonnees(int16_t Idx, int32_t NoLig, const QString& SubAppelant);
    // Tests see the rows shown.
    struct AfficherDetailDonneesTag;
    using AfficherDetailDonneesObserver =
        common::ObserverSeam<AfficherDetailDonneesTag, int16_t, int32_t, const QString&>;
    // Copies row NoLig of grid Idx into its page by the page map; Code goes to the sound panel.
    void InitDetailDonnees(int16_t Idx, int32_t NoLig, const QString& Code,
                           const QString& SubAppelant);

    // The "Données" menu (for the current tab's page) and the grids' tool images (for their
    // grid's page): new record, delete, duplicate, save.
    void Mnu05Creer_Click();
    void Mnu05Supprimer_Click();
    void Mnu05Dupliquer_Click();
    void Mnu05Enregistrer_Click();
    void ImageAdd_Click(int16_t Index);
    void ImageDel_Click(int16_t Index);
    void ImageDuplicate_Click(int16_t Index);
    void ImageSave_Click(int16_t Index);

    // The pages' shared state: unsaved changes, the grid row each page shows, the fill of each
    // page (0 shows, 1 episodes) from a grid row.
    static inline bool PbBEmissionModifiee = false;
    static inline bool PbBArticleModifie = false;
    static inline std::array<int32_t, 2> PbLNoLigneCourante{-1, -1};
    static inline std::array<TInitDetail, 2> PbTInitDetail{};
    // Puts the shared state above back as at start.
    static void resetSharedState();

protected:
    // Saves page Idx (0 shows, 1 episodes) under the code its code box holds.
    void savePage(int16_t Idx);
};

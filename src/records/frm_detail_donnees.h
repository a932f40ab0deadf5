#pragma once

#include <QWidget>
#include <cstdint>

#include "common/form_instance.h"

// The hidden record window: it sets up and fills the main window's show and episode grids and
// moves records between the grids, the pages and the database. Loaded at start-up, kept until
// the program ends.
class FrmDetailDonnees : public QWidget, public common::FormInstance<FrmDetailDonnees> {
    Q_OBJECT
    friend common::FormInstance<FrmDetailDonnees>;

public:
    // Sets up grid Idx (0 shows, 1 episodes) and colours its tool strip; the two flags change
    // nothing.
    void InitGeneralTableur(int16_t Idx, int16_t& NoIdxTheme, int16_t& ForceWidth2ColsWidth);
    // The column set-up of sheet NoSheet of the show grid and of the episode grid; InitGeneral
    // also sets the widths and hides the columns that start hidden.
    void InitGeneralTableurEmission(int16_t NoSheet, bool InitGeneral);
    void InitGeneralTableurArticle(int16_t NoSheet, bool InitGeneral);
    // Fills grid Idx from the base of zone NoZone.
    void ChargerDonnees(int16_t Idx, int16_t NoZone);

private:
    FrmDetailDonnees();
    void Form_Load();
};

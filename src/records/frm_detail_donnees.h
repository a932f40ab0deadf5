#pragma once

#include <QWidget>
#include <cstdint>

// The hidden record window: it sets up and fills the main window's show and episode grids and
// moves records between the grids, the pages and the database. Loaded at start-up, kept until
// the program ends.
class FrmDetailDonnees : public QWidget {
    Q_OBJECT

public:
    static FrmDetailDonnees* instance();
    static bool isLoaded();
    static void unload();

    // Sets up grid Idx (0 shows, 1 episodes).
    void InitGeneralTableur(int16_t Idx, int16_t& NoIdxTheme, int16_t& ForceWidth2ColsWidth);
    // Fills grid Idx from the base of zone NoZone.
    void ChargerDonnees(int16_t Idx, int16_t NoZone);

private:
    FrmDetailDonnees();
};

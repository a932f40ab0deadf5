#pragma once

#include <QString>
#include <cstdint>
#include <functional>

// What the main window's start-up and shutdown ask of the subsystems built above it (records,
// feed generation, episode sound). The program wires their real procedures in at start; until
// then each entry does the least its callers rely on.
struct Frm_MainServices {
    // FrmDetailDonnees: load (stays loaded, hidden).
    std::function<void()> loadDetailDonnees;
    // FrmDetailDonnees.InitGeneralTableur: set up grid Idx (0 shows, 1 episodes).
    std::function<void(int16_t Idx, int16_t& NoIdxTheme, int16_t& ForceWidth2ColsWidth)>
        initGeneralTableur;
    // FrmDetailDonnees.ChargerDonnees: fill grid Idx from base NoZone.
    std::function<void(int16_t Idx, int16_t NoZone)> chargerDonnees;
    // Lib_DetailDonnees.InitGeneralArtistes: the hidden artist lists.
    std::function<void(int16_t NoZone)> initGeneralArtistes;
    // FrmSelectData: the track picker's load (stays loaded, hidden).
    std::function<void()> loadSelectData;
    // Frm_Main.InitGeneralBalises: the placeholder table of the feed templates.
    std::function<void()> initGeneralBalises;
    // Lib_Public.CloseSoundRessource: stop and close every sound output.
    std::function<void()> closeSoundRessource;
    // Frm_Main.fpSpreadEmission_Click: show a grid row on its page.
    std::function<void(int32_t Col, int32_t Row)> afficherEmission;
};

// The services in force; the program replaces entries before the main window loads.
Frm_MainServices& frmMainServices();

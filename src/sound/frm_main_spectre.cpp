// The waveform of the episode sound.
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"

// TODO(sound): the temporary copy of the episode sound, its level profile and its drawing.
void Frm_Main::GenererSpectre() {
    program::entryReached(u"Frm_Main:GenererSpectre");
}

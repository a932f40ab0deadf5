// The main window's table of feed-template placeholders.
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"

void Frm_Main::InitGeneralBalises() {
    program::entryReached(u"Frm_Main:InitGeneralBalises");
}

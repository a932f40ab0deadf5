// The main window's table of feed-template placeholders.
#include "mainwindow/frm_main.h"

void Frm_Main::InitGeneralBalises() {}

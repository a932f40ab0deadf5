// The main window's feed writers: the RSS feed and its HTML view of the feed record.
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"

using namespace Qt::StringLiterals;

// Until the writers are built, they write nothing and give no path.
QString Frm_Main::FluxGenererContenu() {
    program::entryReached(u"Frm_Main:FluxGenererContenu");
    QString chemin;
    FluxEcritObserver::notify(u"Frm_Main:FluxGenererContenu"_s, chemin);
    return chemin;
}

QString Frm_Main::FluxGenererHTML(int16_t Mode, QString& Fichier, QString& Texte) {
    Q_UNUSED(Mode);
    Q_UNUSED(Fichier);
    Q_UNUSED(Texte);
    program::entryReached(u"Frm_Main:FluxGenererHTML");
    QString chemin;
    FluxEcritObserver::notify(u"Frm_Main:FluxGenererHTML"_s, chemin);
    return chemin;
}

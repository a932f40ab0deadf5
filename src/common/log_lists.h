#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The hidden controls that carry the log: they belong to the options window and the main window,
// which live in higher layers; until those windows take them over, they live here and the windows
// connect to the signals to mirror or react.
namespace common {

// A list box that may be shown elsewhere: its lines, in order, and signals for a visible copy.
class HiddenListBox : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    qsizetype ListCount() const { return m_lines.size(); }
    const QStringList& lines() const { return m_lines; }
    void AddItem(const QString& line);
    void Clear();

signals:
    void itemAdded(const QString& line);
    void cleared();

private:
    QStringList m_lines;
};

// A check box that the program never shows: setting a new value runs its click handler
// (`clicked`), setting the value it already holds runs nothing.
class HiddenCheckBox : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool value() const { return m_value; }
    void setValue(bool value);

signals:
    void clicked(bool value);

private:
    bool m_value = false;
};

// The lines of the on-screen debug trace, for the debug window to show.
class DebugTrace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void traced(const QString& line);
};

DebugTrace& debugTrace();

// The options window's and main window's log controls.
struct LogControls {
    // FrmSetup.ListeLog: the lines not yet written to the day file, in the order logged.
    QStringList ListeLog;
    // Frm_Main.ListeLogTemp: the lines logged while the options window is not loaded.
    QStringList ListeLogTemp;
    // Frm_Main.ListeIncidents(0): the incidents list shown to the user.
    HiddenListBox ListeIncidents;
    // Frm_Main.CheckIncidents(0): ticked on each incident; its click handler lights the blinking
    // "Incidents..." label.
    HiddenCheckBox CheckIncidents;
    // FrmSetup.CheckDebugEcran: "Mode Debug Ecran", unticked when the debug window unloads.
    HiddenCheckBox CheckDebugEcran;
    // FrmSetup.TexteAdresseIP: the computer's IP address once the UDP listeners have started.
    QString TexteAdresseIP;
};

LogControls& logControls();

} // namespace common

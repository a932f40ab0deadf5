#pragma once

#include <QListWidget>
#include <QPointer>
#include <QWidget>

// The on-screen debug window: one list, newest line on top. Loaded hidden by the first screen
// trace line; nothing in the program shows it.
class FrmDebugEcran : public QWidget {
    Q_OBJECT
public:
    // Loads the window (hidden) on first use.
    static FrmDebugEcran* instance();
    static bool isLoaded();
    // Unloads the window: its unload handler runs, then the window is destroyed.
    static void unload();
    // Shows each line of the debug trace on top of the list, loading the window on the first.
    static void connectToLog();

    QListWidget* ListeDebug = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    FrmDebugEcran();
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void Form_KeyDown(int keyCode, int16_t shift);
    void Form_KeyUp(int keyCode, int16_t shift);

    static QPointer<FrmDebugEcran> s_instance;
    bool m_unloaded = false;
};

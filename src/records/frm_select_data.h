#pragma once

#include <QWidget>

// The track picker: chooses a track of the radio database for an episode. Loaded at start-up,
// hidden until asked for.
class FrmSelectData : public QWidget {
    Q_OBJECT

public:
    static FrmSelectData* instance();
    static bool isLoaded();
    static void unload();

private:
    FrmSelectData();
};

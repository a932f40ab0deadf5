#pragma once

#include <QWidget>

#include "common/form_instance.h"

namespace platform::controls {
class TextBox;
}

// The tag editor of an MP3 file; the hidden TxtMp3File names the file whose tags it edits.
class FrmTagMP3 : public QWidget, public common::FormInstance<FrmTagMP3> {
    Q_OBJECT
    friend common::FormInstance<FrmTagMP3>;

public:
    platform::controls::TextBox* TxtMp3File = nullptr;

private:
    FrmTagMP3();
};

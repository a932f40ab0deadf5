#include "tags/frm_tag_mp3.h"

#include "platform/controls/text_box.h"

using namespace Qt::StringLiterals;

// TODO(tags): the editor's fields, and the tags of TxtMp3File's file loaded on its change.
FrmTagMP3::FrmTagMP3()
    : QWidget(nullptr, Qt::Window) {
    setObjectName(u"FrmTagMP3"_s);
    setWindowTitle(u"Tags MP3"_s);
    TxtMp3File = new platform::controls::TextBox(this);
    TxtMp3File->setObjectName(u"TxtMp3File"_s);
    TxtMp3File->hide();
}

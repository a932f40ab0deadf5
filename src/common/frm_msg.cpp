#include "common/frm_msg.h"

#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
QPointer<FrmMsg>& instanceFrmMsg()
{
    static QPointer<FrmMsg> fenetre;
    return fenetre;
}
} // namespace

// TODO(windows): the window helpers issue's splash with its look and placement.
FrmMsg::FrmMsg()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setWindowTitle(u"Tarvik"_s);
    LabelMsgInit = new QLabel(u"Tarvik"_s, this);
}

FrmMsg* FrmMsg::instance()
{
    if (instanceFrmMsg().isNull()) {
        instanceFrmMsg() = new FrmMsg();
    }
    return instanceFrmMsg();
}

bool FrmMsg::isLoaded() { return !instanceFrmMsg().isNull(); }

void FrmMsg::unload()
{
    if (!instanceFrmMsg().isNull()) {
        instanceFrmMsg()->deleteLater();
        instanceFrmMsg() = nullptr;
    }
}

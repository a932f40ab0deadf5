#include "records/frm_select_data.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
QPointer<FrmSelectData> PvFrmSelectData;
}

FrmSelectData::FrmSelectData() {
    setObjectName(u"FrmSelectData"_s);
}

FrmSelectData* FrmSelectData::instance() {
    if (PvFrmSelectData.isNull()) {
        PvFrmSelectData = new FrmSelectData();
    }
    return PvFrmSelectData.data();
}

bool FrmSelectData::isLoaded() {
    return !PvFrmSelectData.isNull();
}

void FrmSelectData::unload() {
    if (PvFrmSelectData.isNull()) {
        return;
    }
    PvFrmSelectData->hide();
    PvFrmSelectData->deleteLater();
    PvFrmSelectData = nullptr;
}

#include "records/frm_select_data.h"

#include "mainwindow/entry_probe.h"

using namespace Qt::StringLiterals;

FrmSelectData::FrmSelectData() {
    setObjectName(u"FrmSelectData"_s);
}

void FrmSelectData::Form_Load() {
    program::entryReached(u"FrmSelectData:Form_Load");
}

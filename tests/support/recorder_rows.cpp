#include "recorder_rows.h"

#include <gtest/gtest.h>

#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "platform/btrieve/btr_constants.h"

using namespace Qt::StringLiterals;
namespace btr = Lib_Data_BTRieve;

namespace testsupport {

void putRecorderRow(const QString& code, const QString& lecteur) {
    QString cle = code;
    btr::BTRieve(0, platform::btrieve::op::GetEqual, cle, 0, 26, 1, u"test"_s);
    const bool existe = btr::PbIBtrStatus == 0;
    auto& b = btr::PbTBtrBuf026;
    b.image().fill(' ');
    b.setText(btr::TBtrBuf026::Code, code);
    b.setText(btr::TBtrBuf026::Lecteur, lecteur);
    cle = code;
    btr::BTRieve(0, existe ? platform::btrieve::op::Update : platform::btrieve::op::Insert, cle, 0,
                 26, 1, u"test"_s);
    ASSERT_EQ(btr::PbIBtrStatus, 0);
}

} // namespace testsupport

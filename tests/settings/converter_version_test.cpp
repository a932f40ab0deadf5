#include <QLabel>

#include <gtest/gtest.h>

#include "converter_version.h"
#include "platform/controls/sft_tabs.h"
#include "settings/frm_setup.h"
#include "started_program.h"

using namespace Qt::StringLiterals;

namespace {

class ConverterVersionTest : public testsupport::StartedProgram {};

// The demo site names this build's converter stand-in: the options show the version it carries,
// as the program writes a file version (two, two and three digits).
TEST_F(ConverterVersionTest, TheOptionsShowTheVersionOfTheConverterFound) {
    FrmSetup* options = FrmSetup::instance();
    const auto number = [](uint16_t n, int digits) {
        return QString::number(n).rightJustified(digits, u'0');
    };
    const QString expected = number(converter::kVersionMajor, 2) + u'.' +
                             number(converter::kVersionMinor, 2) + u'.' +
                             number(converter::kVersionRevision, 3);
    EXPECT_EQ(options->LabelConvertVersion[1]->text(), expected);
    EXPECT_TRUE(options->SftTabsConvert->isEnabled()) << "the command-line converter was found";
}

} // namespace

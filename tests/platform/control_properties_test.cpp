/*
 * Checks two layers over the controls: the conversion of 32-bit colour numbers to Qt colours, and
 * the reading and writing of a control's properties by name. A colour number is either plain or
 * names a system colour, which is looked up in a palette. The property tests write by name and
 * then look at the Qt widget itself, so that a value merely stored and not applied fails. Refusals
 * come back as numbers through refusedBy: 438 for a name the control lacks, 380 for a value it
 * cannot take.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QSpinBox>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "platform/controls/control_properties.h"
#include "platform/controls/my_frame.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/win_colour.h"
#include "qt_print.h"
#include "raised_by.h"

using namespace Qt::StringLiterals;
using namespace platform::controls;

namespace {

TEST(PlatformWinColour, PlainAndSystemColours) {
    EXPECT_EQ(toQColor(RGB(255, 239, 178)), QColor(255, 239, 178));
    // The same colour as one number: red is the lowest byte, so 0x00B2EFFF is blue 0xB2 (178),
    // green 0xEF (239) and red 0xFF (255).
    EXPECT_EQ(toQColor(0x00B2EFFF), QColor(255, 239, 178));
    EXPECT_EQ(toQColor(0), QColor(0, 0, 0));

    QPalette palette;
    // Each role gets a colour of its own, so that a system colour looked up under the wrong role
    // cannot pass by chance.
    palette.setColor(QPalette::Button, QColor(10, 20, 30));
    palette.setColor(QPalette::Base, QColor(40, 50, 60));
    palette.setColor(QPalette::Dark, QColor(70, 80, 90));
    EXPECT_EQ(toQColor(kButtonFace, palette), QColor(10, 20, 30));
    EXPECT_EQ(toQColor(kWindowBackground, palette), QColor(40, 50, 60));
    EXPECT_EQ(toQColor(kButtonShadow, palette), QColor(70, 80, 90));
    // A system number that names no known colour gives black instead of an error.
    EXPECT_EQ(toQColor(static_cast<int32_t>(0x800000FFu), palette), QColor(0, 0, 0));
    EXPECT_EQ(toQColor(kButtonFace), QApplication::palette().color(QPalette::Button));
}

TEST(PlatformWinColour, KnownSystemColours) {
    // The top byte must be exactly 0x80, and the rest is compared whole: 0x80000115 is unknown
    // although its low byte, 0x15, is that of a known colour.
    const std::pair<uint32_t, bool> kCases[] = {
        {0x8000000Fu, true},  {0x80000010u, true},  {0x80000014u, true},  {0x80000015u, true},
        {0x80000016u, true},  {0x80000000u, true},  {0x80000018u, true},  {0x80000019u, false},
        {0x80000040u, false}, {0x80000115u, false}, {0x0000000Fu, false}, {0xFFFFFFFFu, false},
        {0x0100000Fu, false}};
    for (const auto& [colour, known] : kCases) {
        EXPECT_EQ(isKnownSystemColour(static_cast<int32_t>(colour)), known) << std::hex << colour;
    }
}

TEST(PlatformControlProperties, TypeNames) {
    QLineEdit line;
    QListWidget list;
    QDateEdit date;
    QTextEdit text;
    QSpinBox spin;
    PictureBox picture;
    RichTextBox rich;
    MyFrame frame;
    EXPECT_EQ(typeName(&line), u"TextBox"_s);
    EXPECT_EQ(typeName(&list), u"ListBox"_s);
    EXPECT_EQ(typeName(&date), u"DTPicker"_s) << "a date edit is a date-time edit";
    EXPECT_EQ(typeName(&text), QString()) << "only the rich text box stand-in is one";
    EXPECT_EQ(typeName(&spin), QString());
    EXPECT_EQ(typeName(&picture), u"PictureBox"_s) << "a label used as a picture box";
    EXPECT_EQ(typeName(&rich), u"RichTextBox"_s);
    EXPECT_EQ(typeName(&frame), u"MyFrame"_s);
    // The header is a widget inside the frame: it has a type name like any label, but isPart tells
    // it from a control that stands alone.
    EXPECT_EQ(typeName(frame.header()), u"Label"_s);
    EXPECT_TRUE(isPart(frame.header()));
}

TEST(PlatformControlProperties, PlainWidgetsCarryTheirKindsProperties) {
    QLineEdit line;
    // An untouched control reports its kind's default as the system colour's number, not as the
    // colour it resolves to.
    EXPECT_EQ(getProperty(&line, u"BackColor").toInt(), kWindowBackground);
    setProperty(&line, u"BackColor", RGB(255, 239, 178));
    EXPECT_EQ(getProperty(&line, u"BackColor").toInt(), RGB(255, 239, 178));
    EXPECT_EQ(line.palette().color(QPalette::Base), QColor(255, 239, 178));

    QLabel label(u"..."_s);
    setProperty(&label, u"BackStyle", 0);
    EXPECT_FALSE(label.autoFillBackground());
    setProperty(&label, u"Caption", QString());
    EXPECT_EQ(label.text(), QString());

    QCheckBox check;
    setProperty(&check, u"BackColor", kButtonFace);
    EXPECT_TRUE(check.autoFillBackground());
    // The colour goes to the role that the widget paints its ground with: Base for a line edit,
    // Window for a check box.
    EXPECT_EQ(check.palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Button));

    PictureBox picture;
    EXPECT_EQ(testsupport::refusedBy([&] { setProperty(&picture, u"Caption", QString()); }), 438);
    EXPECT_EQ(testsupport::refusedBy([&] { (void)getProperty(&line, u"Appearances"); }), 438);
    EXPECT_EQ(testsupport::refusedBy([&] { setProperty(&line, u"BackColor", u"jaune"_s); }), 380);
}

TEST(PlatformControlProperties, PathsReachInnerObjectsAndFonts) {
    SftTabs tabs;
    tabs.addPage(u"Un"_s);
    tabs.addPage(u"Deux"_s);
    tabs.setCurrentPage(1);
    setProperty(&tabs, u"Tabs.Current", int16_t{0});
    EXPECT_EQ(tabs.currentPage(), 0);
    // With two pages, 0 and 1 are valid. The name is known here and only the value is wrong, hence
    // 380; the unknown name below gives 438.
    EXPECT_EQ(testsupport::refusedBy([&] { setProperty(&tabs, u"Tabs.Current", int16_t{5}); }),
              380);
    EXPECT_EQ(testsupport::refusedBy([&] { setProperty(&tabs, u"Tabs.Nothing", true); }), 438);

    MyFrame frame;
    setProperty(&frame, u"Font.Name", u"Arial"_s);
    setProperty(&frame, u"Font.Size", int16_t{8});
    setProperty(&frame, u"Font.Bold", true);
    EXPECT_EQ(getProperty(&frame, u"Font.Name").toString(), u"Arial"_s);
    // The font is set on the frame but read from its header, which has to follow it.
    EXPECT_EQ(frame.header()->font().pointSize(), 8);
    EXPECT_TRUE(frame.header()->font().bold());
}

TEST(PlatformRichTextBox, TextIsPlain) {
    RichTextBox rich;
    // Qt's own QTextEdit::setText guesses the format and would take this text for HTML, losing the
    // tags; here they must come back as characters.
    rich.setText(u"<b>Émission</b>"_s);
    EXPECT_EQ(rich.Text(), u"<b>Émission</b>"_s);
    EXPECT_EQ(getProperty(&rich, u"Text").toString(), u"<b>Émission</b>"_s);
}

} // namespace

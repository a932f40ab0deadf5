/*
 * Checks the conversions between the fields of a fixed-width record buffer and the text of grid
 * cells, in both directions. Conversions that may fail go through `convert`, which runs them under
 * an error scope, so a failure becomes a log entry the test can count. Each test works on buffers
 * of its own, while the log is shared and is cleared before and after every test. Text writes are
 * also checked on the raw bytes of the image, which show the cuts and the padding that the
 * trimming readers hide.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/lib_public_globals.h"
#include "database/lib_data_btrieve_buffers.h"
#include "error_entries.h"
#include "qt_print.h"
#include "records/grid_cells.h"

using namespace Qt::StringLiterals;
using namespace Lib_Data_BTRieve;

namespace {

// Errors are logged under this name and looked up by it, so the scope and the lookups must use the
// same constant.
const QString kProcedure = u"Test:Conversion"_s;

class GridCells : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag is global and outlives a test, so it is put back here whatever an earlier test
        // left in it.
        Lib_Public::PbBFermetureEnCours = false;
        testsupport::clearLog();
    }
    void TearDown() override { testsupport::clearLog(); }

    // Runs one conversion step under a procedure's error scope.
    template <typename F> void convert(F&& f) {
        // When a step raises an error, the scope logs it and control comes back to the test, which
        // can then look at the field and at the log.
        common::ErrorScope scope(kProcedure);
        scope.step(std::forward<F>(f));
    }
};

TEST_F(GridCells, NumbersIntoIntegersAndLongs) {
    // Leading blanks are skipped and the number is read as far as it goes: "12abc" gives 12, "abc"
    // and the empty cell give 0. Halves go to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and
    // -2.5 gives -2. 32767 is the largest value the 16-bit Integer field can hold.
    const struct {
        QString cell;
        int32_t value;
    } kCases[] = {{u"12abc"_s, 12}, {u"2.5"_s, 2},      {u"3.5"_s, 4}, {u""_s, 0},
                  {u"  7"_s, 7},    {u"-3"_s, -3},      {u"abc"_s, 0}, {u"-2.5"_s, -2},
                  {u"1e3"_s, 1000}, {u"32767"_s, 32767}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.cell.toStdString());
        TBtrBuf044 b;
        convert([&] { records::setFieldNumber(b, TBtrBuf044::BitRate, c.cell); });
        convert([&] { records::setFieldNumber(b, TBtrBuf044::FrequenceSon, c.cell); });
        EXPECT_EQ(b.integer(TBtrBuf044::BitRate), c.value);
        EXPECT_EQ(b.longValue(TBtrBuf044::FrequenceSon), c.value);
    }
    // None of these cells counts as an error, not even the text without digits.
    EXPECT_TRUE(testsupport::errorEntries(kProcedure).isEmpty());

    TBtrBuf044 b;
    b.setInteger(TBtrBuf044::BitRate, 128);
    // 40000 is above 32767, so the conversion fails before anything is stored and the 128 set
    // above must survive.
    convert([&] { records::setFieldNumber(b, TBtrBuf044::BitRate, u"40000"_s); });
    EXPECT_EQ(b.integer(TBtrBuf044::BitRate), 128) << "the field keeps what it held";
    const QStringList entries = testsupport::errorEntries(kProcedure);
    // Stops the test when there is no entry, since `entries[0]` below would be out of range.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(u"Err:6 (Overflow)"_s)) << entries[0].toStdString();

    convert([&] { records::setFieldNumber(b, TBtrBuf044::FrequenceSon, u"40000"_s); });
    EXPECT_EQ(b.longValue(TBtrBuf044::FrequenceSon), 40000) << "a Long holds it";
}

TEST_F(GridCells, CheckBoxesIntoFlags) {
    // Zero, "false" and blank cells give "N"; "True" and any other number in the list give "O", so
    // -1 and 2.5 both mean yes. Blanks around the digit make no difference.
    const struct {
        QString cell;
        const char* flag;
    } kCases[] = {{u"1"_s, "O"},     {u"0"_s, "N"},   {u""_s, "N"},
                  {u" "_s, "N"},     {u"-1"_s, "O"},  {u"True"_s, "O"},
                  {u"false"_s, "N"}, {u"2.5"_s, "O"}, {u" 0 "_s, "N"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.cell.toStdString());
        TBtrBuf043 b;
        convert([&] { records::setFieldFlag(b, TBtrBuf043::Publier, c.cell); });
        EXPECT_EQ(b.text(TBtrBuf043::Publier), QString::fromLatin1(c.flag));
    }
    EXPECT_TRUE(testsupport::errorEntries(kProcedure).isEmpty());

    TBtrBuf043 b;
    b.setText(TBtrBuf043::Publier, u"O"_s);
    // A flag is stricter than a number field: "abc" raises error 13 here, where a number field
    // takes it as 0.
    convert([&] { records::setFieldFlag(b, TBtrBuf043::Publier, u"abc"_s); });
    EXPECT_EQ(b.text(TBtrBuf043::Publier), u"O"_s) << "the field keeps what it held";
    const QStringList entries = testsupport::errorEntries(kProcedure);
    ASSERT_EQ(entries.size(), 1);
    // The blank after 13 keeps a longer number, such as 130, from matching.
    EXPECT_TRUE(entries[0].contains(u"Err:13 "_s)) << entries[0].toStdString();
}

TEST_F(GridCells, TextsBothWays) {
    TBtrBuf043 b;
    const QString title70 = QString(70, u'x');
    records::setFieldText(b, TBtrBuf043::Libelle, title70);
    // The field starts at byte 8 and is 60 wide, so its last byte is 67 and byte 68 belongs to the
    // next field. Ten of the 70 characters are dropped.
    EXPECT_EQ(b.image().mid(8, 60), QByteArray(60, 'x')) << "cut to the width";
    EXPECT_EQ(b.image()[68], '\0') << "the next field is untouched";

    records::setFieldText(b, TBtrBuf043::Libelle, u"  L’été à Noël — œuvre €  "_s);
    // Text is stored as Windows-1252, one byte per character: the curly apostrophe is 0x92 and the
    // euro sign 0x80. The 26 characters fill bytes 8 to 33, leading blanks included.
    EXPECT_EQ(b.image().mid(8, 26),
              QByteArray("  L\x92\xe9t\xe9 \xe0 No\xebl \x97 \x9cuvre \x80  "));
    // The padding runs from byte 34 to byte 67, 60 - 26 = 34 blanks, and must wipe out the x's
    // left there by the first write.
    EXPECT_EQ(b.image().mid(34, 34), QByteArray(34, ' ')) << "padded with blanks";
    EXPECT_EQ(records::cellText(b, TBtrBuf043::Libelle), u"L’été à Noël — œuvre €"_s);

    // Blanks only are trimmed; a tab stays.
    records::setFieldText(b, TBtrBuf043::Sujet, u"\tSujet "_s);
    EXPECT_EQ(records::cellText(b, TBtrBuf043::Sujet), u"\tSujet"_s);

    EXPECT_EQ(records::cellText(b, TBtrBuf043::Journaliste), QString())
        << "a field never written (NUL bytes) reads as empty text";
    EXPECT_EQ(records::cellText(b, TBtrBuf043::FTPNoPort), QString());

    records::setFieldText(b, TBtrBuf043::Id, u"POD1"_s);
    // This reader does not trim: the eight-byte field comes back with its four padding blanks.
    EXPECT_EQ(records::cellTextAsStored(b, TBtrBuf043::Id), u"POD1    "_s) << "as stored";
}

// A field's text without its end blanks is the whole field's text with them trimmed, NULs kept
// where a trim of blanks keeps them.
TEST_F(GridCells, TextWithoutEndBlanksKeepsWhatATrimKeeps) {
    const Field& f = TBtrBuf043::Sujet;
    // `text` followed by `fill` up to the field's width.
    const auto padded = [&f](const QByteArray& text, char fill) {
        // `text` must not be longer than the field: the replace on the image below would then
        // insert more bytes than it removes and shift the fields that follow.
        return text + QByteArray(f.width - text.size(), fill);
    };
    // Texts with a NUL inside need an explicit size, as a plain literal would end at the NUL.
    // Blanks go only as far as the first other character: after "Sujet" and two NULs the blanks
    // are cut and the NULs stay, but in "Sujet " filled up with NULs the blank stays too.
    const struct {
        QByteArray stored;
        QString cell;
    } kCases[] = {
        {padded("Sujet", ' '), u"Sujet"_s},
        {padded("  Sujet \t", ' '), u"Sujet \t"_s},
        {padded("", ' '), u""_s},
        {padded("", '\0'), u""_s},
        {padded(QByteArray("Sujet\0\0", 7), ' '), u"Sujet"_s + QString(2, QChar(0))},
        {padded("Sujet ", '\0'), u"Sujet "_s + QString(f.width - 6, QChar(0))},
        {padded(QByteArray(" \0", 2), ' '), QString(QChar(0))},
        {padded("\x80uro", 'x'), u"€uro"_s + QString(f.width - 4, u'x')},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.stored.left(12).toHex().toStdString());
        TBtrBuf043 b;
        b.image().replace(f.offset, f.width, c.stored);
        EXPECT_EQ(records::cellText(b, f), c.cell);
        const QString whole = b.text(f);
        // The result must be a prefix of the whole text, and what is missing must be blanks only,
        // so leading blanks are still there: "  Sujet \t" keeps its 9 characters.
        const QString cut = records::textWithoutEndBlanks(b, f);
        EXPECT_TRUE(whole.startsWith(cut));
        EXPECT_EQ(whole.mid(cut.size()), QString(whole.size() - cut.size(), u' '));
    }
}

TEST_F(GridCells, FieldsIntoCells) {
    TBtrBuf044 b;
    b.setInteger(TBtrBuf044::IdxType, -5);
    b.setLong(TBtrBuf044::FrequenceSon, 44100);
    b.setText(TBtrBuf044::Publier, u"O"_s);
    b.setText(TBtrBuf044::FluxStandard, u"N"_s);
    b.setText(TBtrBuf044::SonPublie, u"o"_s);
    EXPECT_EQ(records::cellNumber(b, TBtrBuf044::IdxType), u"-5"_s);
    EXPECT_EQ(records::cellNumber(b, TBtrBuf044::FrequenceSon), u"44100"_s);
    // Nothing was written to this field, and the zero bytes of a new buffer read as the number 0.
    EXPECT_EQ(records::cellNumber(b, TBtrBuf044::BitRate), u"0"_s);
    EXPECT_EQ(records::cellFlag(b, TBtrBuf044::Publier), u"1"_s);
    EXPECT_EQ(records::cellFlag(b, TBtrBuf044::FluxStandard), u"0"_s);
    EXPECT_EQ(records::cellFlag(b, TBtrBuf044::SonPublie), u"0"_s) << "only \"O\" is yes";
    EXPECT_EQ(records::cellFlag(b, TBtrBuf044::Publication), u"0"_s) << "NUL byte";
    b.setInteger(TBtrBuf044::LienPermanent, 1);
    EXPECT_EQ(records::cellFlag(b, TBtrBuf044::LienPermanent), u"1"_s);
    b.setInteger(TBtrBuf044::LienPermanent, 2);
    // In an Integer flag only 1 ticks the box; 2 is not taken as yes, although a cell holding
    // "2.5" is when it is written to a flag.
    EXPECT_EQ(records::cellFlag(b, TBtrBuf044::LienPermanent), u"0"_s);

    // The Integer flag back from its check box.
    convert([&] { records::setFieldFlag(b, TBtrBuf044::LienPermanent, u"1"_s); });
    // The call that stores "O" or "N" in a text field stores 1 or 0 in an Integer field.
    EXPECT_EQ(b.integer(TBtrBuf044::LienPermanent), 1);
    convert([&] { records::setFieldFlag(b, TBtrBuf044::LienPermanent, u""_s); });
    EXPECT_EQ(b.integer(TBtrBuf044::LienPermanent), 0);
}

} // namespace

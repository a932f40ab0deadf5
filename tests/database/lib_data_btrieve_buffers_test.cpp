/*
 * Checks the record buffers, which lay named fields over a byte image, and the catalogue, which
 * describes each file's record and keys. The first tests work on the image in memory: offsets,
 * padding, cutting, byte order and arrays. The last one joins the two parts, creating files from
 * their catalogue rows, writing records through the buffers and reading them back through the
 * engine. InitGeneralData must run before the catalogue is used.
 */
#include <QDir>

#include <gtest/gtest.h>

#include "catalogue_files.h"
#include "database/btr_creation.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_buffers_catalogue.h"
#include "platform/btrieve/btrcall.h"
#include "platform/win/ansi.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using namespace Lib_Data_BTRieve;
using testsupport::descriptionOf;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

namespace {

// A field and the value to put in it. Text fields use text and index, numeric ones only number, so
// a numeric entry is written with empty text, as in {&FTPCnx, {}, 1}.
struct Value {
    const Field* field;
    QString text;
    int32_t number = 0;
    int index = 0;
};

// The field's own type picks the setter, and any type other than Integer or Long is written as
// text. An Integer is narrowed to 16 bits, so its test values must fit.
void write(RecordBuffer& buffer, const Value& v) {
    switch (v.field->type) {
    case FieldType::Integer:
        buffer.setInteger(*v.field, static_cast<int16_t>(v.number));
        break;
    case FieldType::Long:
        buffer.setLong(*v.field, v.number);
        break;
    default:
        buffer.setText(*v.field, v.text, v.index);
    }
}

void expectValue(const RecordBuffer& buffer, const Value& v) {
    SCOPED_TRACE(std::string(v.field->name));
    switch (v.field->type) {
    case FieldType::Integer:
        EXPECT_EQ(buffer.integer(*v.field), v.number);
        break;
    case FieldType::Long:
        EXPECT_EQ(buffer.longValue(*v.field), v.number);
        break;
    default:
        // The buffer returns the full width of the field, so the expected text is cut or padded in
        // the same way. Values shorter or longer than their field can then share one check.
        EXPECT_EQ(buffer.text(*v.field, v.index),
                  v.text.left(v.field->width).leftJustified(v.field->width, u' '));
    }
}

class Buffers : public testsupport::TestSiteFixture {
protected:
    void SetUp() override { InitGeneralData(); }
};

} // namespace

TEST(RecordBuffer, FieldsOnTheByteImage) {
    TBtrBuf044 b;
    EXPECT_EQ(b.image(), QByteArray(4008, '\0')) << "starts zeroed";
    EXPECT_TRUE(b.startsWithZeroByte(TBtrBuf044::DatePublication));

    b.setText(TBtrBuf044::Libelle, u"Émission d'été €"_s);
    // Each accented letter and the euro sign take one byte, so the title fills 16 bytes from
    // offset 29. The 44 blanks after it complete 60.
    EXPECT_EQ(b.image().mid(29, 16), QByteArray("\xc9mission d'\xe9t\xe9 \x80"));
    EXPECT_EQ(b.image().mid(45, 44), QByteArray(44, ' ')) << "blank-padded";
    // Ordre is five bytes wide, from 16 to 20, so byte 21 would change if the text ran over.
    b.setText(TBtrBuf044::Ordre, u"1234567"_s);
    EXPECT_EQ(b.image().mid(16, 5), "12345") << "cut at the width";
    EXPECT_EQ(b.image()[21], '\0') << "the next field is untouched";

    b.setInteger(TBtrBuf044::BitRate, -2);
    EXPECT_EQ(b.image().mid(3028, 2), QByteArray("\xfe\xff"));
    b.setLong(TBtrBuf044::FrequenceSon, 44100);
    // Integers are stored low byte first: 44100 is 0xAC44, hence 44 AC 00 00. The length 4 is
    // given because the literal contains zero bytes, which would otherwise end it.
    EXPECT_EQ(b.image().mid(3024, 4), QByteArray("\x44\xac\x00\x00", 4));
    EXPECT_EQ(b.longValue(TBtrBuf044::FrequenceSon), 44100);
    // BitRate starts right after the four bytes of FrequenceSon, so reading it again shows that
    // the later write did not spill into it.
    EXPECT_EQ(b.integer(TBtrBuf044::BitRate), -2);

    TBtrBuf022 t;
    t.setText(TBtrBuf022::CodeArtiste, u"AB"_s, 1);
    // Elements of an array field follow each other without a gap: element 1 is at 13 and five
    // bytes wide, which puts element 0 at 8.
    EXPECT_EQ(t.image().mid(13, 5), "AB   ");
    EXPECT_TRUE(t.startsWithZeroByte(TBtrBuf022::CodeArtiste, 0));
    EXPECT_EQ(t.text(TBtrBuf022::CodeArtiste, 2), QString()) << "past the array";
}

TEST(RecordBuffer, TextToLengthIsTheFieldWithoutItsPadding) {
    TBtrBuf044 b;
    EXPECT_EQ(b.textToLength(TBtrBuf044::Libelle), QString()) << "never written";
    b.setText(TBtrBuf044::Libelle, u"  \u00c9t\u00e9 \u20ac"_s);
    // Only the padding at the end is removed; the two leading blanks belong to the value.
    EXPECT_EQ(b.textToLength(TBtrBuf044::Libelle), u"  \u00c9t\u00e9 \u20ac"_s);
    // The text takes bytes 29 to 35, so byte 49 is well inside the padding. A zero byte there must
    // count as padding too.
    b.image()[29 + 20] = '\0';
    EXPECT_EQ(b.textToLength(TBtrBuf044::Libelle), u"  \u00c9t\u00e9 \u20ac"_s)
        << "a NUL among the blanks";

    TBtrBuf022 t;
    t.setText(TBtrBuf022::CodeArtiste, u"AB"_s, 1);
    EXPECT_EQ(t.textToLength(TBtrBuf022::CodeArtiste, 1), u"AB"_s);
    EXPECT_EQ(t.textToLength(TBtrBuf022::CodeArtiste, 0), QString());
    EXPECT_EQ(t.textToLength(TBtrBuf022::CodeArtiste, 2), QString()) << "past the array";
}

TEST(RecordBuffer, ImageLengthsAndFilesWithoutBuffer) {
    const struct {
        // A length of 0 stands for a file without a buffer. Numbers outside the table, such as -1
        // and 51, get an empty image in the same way.
        int16_t file;
        int32_t length;
    } kCases[] = {{0, 1000},  {22, 910},  {26, 152},  {36, 795}, {42, 901},
                  {43, 4000}, {44, 4008}, {45, 4000}, {8, 0},    {17, 0},
                  {39, 0},    {46, 0},    {50, 0},    {-1, 0},   {51, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ABuffer(c.file), c.length > 0);
        EXPECT_EQ(recordImage(c.file).size(), c.length);
    }
    // The addresses are compared, not the contents: recordImage must give the typed buffer's own
    // image, so that what the engine reads shows up in the fields.
    EXPECT_EQ(&recordImage(44), &PbTBtrBuf044.image());
    EXPECT_EQ(&recordImage(5), &recordImage(5)) << "one buffer per file for the program's life";
}

TEST(Catalogue, RowsAsBuilt) {
    InitGeneralData();
    const TStructureFichierBTR& r21 = PbTStructureFichierBTR[21];
    EXPECT_EQ(r21.Fichier, u"VEDI021 "_s);
    EXPECT_EQ(r21.Dossier, u"O"_s);
    EXPECT_EQ(r21.Nb_Cle, 2);
    EXPECT_FALSE(r21.Cle[0].Suite);
    // Suite means that the next segment belongs to the same key. Row 21 therefore has three
    // segments but two keys: segment 0 alone, then segments 1 and 2 together.
    EXPECT_TRUE(r21.Cle[1].Suite) << "1/5 is followed by 11/10";
    EXPECT_EQ(r21.Cle[1].Flg, 1043);
    EXPECT_FALSE(r21.Cle[2].Suite);
    EXPECT_EQ(r21.Cle[2].Pos, 11);
    // A length of 0 marks an unused segment.
    EXPECT_EQ(r21.Cle[3].Lng, 0);

    EXPECT_EQ(PbTStructureFichierBTR[43].Libelle, u"Podcast: Emission"_s);
    EXPECT_EQ(PbTStructureFichierBTR[2].Libelle, u"Secteurs d'activité"_s);
    EXPECT_EQ(PbTStructureFichierBTR[44].Cle[2].Flg, 1027);
    EXPECT_EQ(PbTStructureFichierBTR[22].Lng_Page, 2048);
    for (int16_t empty : {8, 17, 18, 37, 38, 39, 46, 50}) {
        SCOPED_TRACE(empty);
        const TStructureFichierBTR& row = PbTStructureFichierBTR[static_cast<size_t>(empty)];
        EXPECT_TRUE(row.Libelle.isEmpty() && row.Fichier.isEmpty());
        EXPECT_EQ(row.Lng_Enregistrement, 0);
        EXPECT_EQ(row.Cle[0].Lng, 0);
    }
    // Every row's segments add up to its number of keys.
    for (const TStructureFichierBTR& row : PbTStructureFichierBTR) {
        int keys = 0;
        for (const TCleFichierBTR& key : row.Cle) {
            // Counts only the segment that closes a key. For row 21 the four first segments add 1,
            // 0, 1 and 0, which gives its Nb_Cle of 2. Empty rows add nothing.
            keys += key.Lng > 0 && !key.Suite ? 1 : 0;
        }
        EXPECT_EQ(keys, row.Nb_Cle) << row.Fichier.toStdString();
    }
}

// Each buffer's fields go to a real file and come back, accents and integers included, and a
// read touches nothing past the record length.
TEST_F(Buffers, ByteImagesRoundTripThroughTheEngine) {
    const QString folder = site.native(u"D:\\Base\\"_s);
    QDir().mkpath(folder);
    const struct {
        int16_t file;
        RecordBuffer* buffer;
        std::vector<Value> values;
        QByteArray key0;
    } kCases[] = {
        {20,
         &PbTBtrBuf020,
         {{&TBtrBuf020::Code, u"A0001"_s},
          {&TBtrBuf020::Libelle, u"Édith Piaf"_s},
          {&TBtrBuf020::LibelleBis, u"La Môme"_s}},
         "A0001"},
        {21,
         &PbTBtrBuf021,
         {{&TBtrBuf021::Type, u"CATEG"_s},
          {&TBtrBuf021::Code, u"00012"_s},
          {&TBtrBuf021::Libelle, u"Variétés françaises"_s},
          {&TBtrBuf021::Donnees, QString(621, u' ') + u"O"_s}},
         "CATEG00012"},
        {22,
         &PbTBtrBuf022,
         {{&TBtrBuf022::Code, u"MOR00001"_s},
          {&TBtrBuf022::CodeArtiste, u"A0001"_s, 0, 0},
          {&TBtrBuf022::CodeArtiste, u"A0002"_s, 0, 1},
          {&TBtrBuf022::Titre, u"Non, je ne regrette rien — version œuvre"_s},
          {&TBtrBuf022::CodeCategorie, u"00012"_s},
          {&TBtrBuf022::Version, u"Réédition"_s}},
         "MOR00001"},
        {26,
         &PbTBtrBuf026,
         {{&TBtrBuf026::Code, u"SON00001"_s}, {&TBtrBuf026::Lecteur, u"E"_s}},
         "SON00001"},
        {43,
         &PbTBtrBuf043,
         {{&TBtrBuf043::Id, u"POD00001"_s},
          {&TBtrBuf043::Libelle, u"Les matinées d'Hélène"_s},
          {&TBtrBuf043::Description, QString(2100, u'é')},
          {&TBtrBuf043::FTPCnx, {}, 1},
          {&TBtrBuf043::IdxLangue, {}, -3},
          {&TBtrBuf043::IdxEncodage, {}, 32767},
          {&TBtrBuf043::FTPNoPort, u"21"_s}},
         "POD00001"},
        {44,
         &PbTBtrBuf044,
         {{&TBtrBuf044::Id, u"ART00001"_s},
          {&TBtrBuf044::IdEmission, u"POD00001"_s},
          {&TBtrBuf044::Ordre, u"00001"_s},
          {&TBtrBuf044::Libelle, u"Épisode à l'écoute"_s},
          {&TBtrBuf044::FichierLocal, u"D:\\Sons\\Émission.mp3"_s},
          {&TBtrBuf044::FrequenceSon, {}, 44100},
          {&TBtrBuf044::BitRate, {}, 128},
          {&TBtrBuf044::TailleFichierSon, {}, 2147483647},
          {&TBtrBuf044::SonPublie, u"O"_s}},
         "ART00001"},
        {45,
         &PbTBtrBuf045,
         {{&TBtrBuf045::IdEmission, u"POD00001"_s},
          {&TBtrBuf045::Titre, u"Logo œil"_s},
          {&TBtrBuf045::TypeDimension, {}, 2},
          {&TBtrBuf045::Largeur, {}, 144},
          {&TBtrBuf045::Hauteur, {}, -400}},
         "POD00001"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        QString path;
        ASSERT_EQ(
            createEmptyFile(descriptionOf(c.file), u"ON"_s, u"D:\\Base\\"_s, 1, false, {}, path),
            st::Success);
        platform::btrieve::PositionBlock pb{};
        QByteArray key = platform::win::toAnsi(path);
        int32_t length = 0;
        ASSERT_EQ(BTRCALL(op::Open, pb, c.buffer->image(), length, key, 255, 0), st::Success);

        const int32_t recordLength =
            PbTStructureFichierBTR[static_cast<size_t>(c.file)].Lng_Enregistrement;
        // The buffers are global, so fields that the case does not set must be cleared, or they
        // would carry older bytes into the record.
        c.buffer->clear();
        for (const Value& v : c.values) {
            write(*c.buffer, v);
        }
        // Length goes into the call and comes back from it, so it is set again before each one.
        // Here it limits what is stored to the record length, even if the image is longer.
        length = recordLength;
        key = c.key0;
        ASSERT_EQ(BTRCALL(op::Insert, pb, c.buffer->image(), length, key, 255, 0), st::Success);

        // Overwrites the whole image with a filler, so that values found afterwards can only have
        // come from the file.
        c.buffer->image().fill('\x5a');
        length = recordLength;
        // The search key is padded with blanks to the 255 bytes announced in the call.
        key = c.key0 + QByteArray(255 - c.key0.size(), ' ');
        ASSERT_EQ(BTRCALL(op::GetEqual, pb, c.buffer->image(), length, key, 255, 0), st::Success);
        EXPECT_EQ(length, recordLength);
        for (const Value& v : c.values) {
            expectValue(*c.buffer, v);
        }
        const QByteArray& image = c.buffer->image();
        EXPECT_EQ(image.size(), c.buffer->imageLength());
        // The filler must still be there after the record. If the image is no longer than the
        // record, both sides are empty.
        EXPECT_EQ(image.mid(recordLength), QByteArray(image.size() - recordLength, '\x5a'))
            << "bytes past the record length are not read into";
        if (c.file == 45) {
            // These bytes lie within the 4000-byte record, so the zeros left by clear() were
            // stored and read back over the filler.
            EXPECT_EQ(image.mid(3994, 6), QByteArray(6, '\0')) << "past the last field";
        }
    }
    // Donnees was written as 621 blanks and an O, so the O is at index 621. The buffer of file 21
    // still holds its record, because the later cases use their own buffers.
    EXPECT_EQ(PbTBtrBuf021.text(TBtrBuf021::Donnees).at(621), u'O');
}

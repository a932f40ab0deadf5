// A save that the component refuses, or that fails, is said to the person who clicked
// "Enregistrer": one box names why and the file is left as it was. Another save of the sound is a
// second process held in the middle of its change.
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <optional>

#include <gtest/gtest.h>

#include "common/errors.h"
#include "error_entries.h"
#include "held_save.h"
#include "platform/controls/text_box.h"
#include "tag_change.h"
#include "tag_window_fixture.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;
using tagtest::fileBytes;

namespace {

const QString kSaveProcedure = u"FrmTagMP3:SaveTag"_s;

QByteArray v22Frame(const QByteArray& id, const QByteArray& body) {
    QByteArray out = id;
    out.append(static_cast<char>(body.size() >> 16));
    out.append(static_cast<char>(body.size() >> 8));
    out.append(static_cast<char>(body.size()));
    return out + body;
}

// A sound whose ID3v2.2 tag holds a recording date, which no ID3v2.3 frame can hold.
QString soundWithAFrameThatCannotBeKept(const QString& folder) {
    const QString file = folder + u"/date.mp3"_s;
    tagtest::makeMp3(file, 1);
    const QByteArray body = v22Frame("TT2", QByteArray("\x00Titre v22", 10)) +
                            v22Frame("TDR", QByteArray("\x00"
                                                       "2024-05-06",
                                                       11)) +
                            QByteArray(256, '\0');
    QByteArray tag("ID3\x02\x00\x00", 6);
    for (const int shift : {21, 14, 7, 0}) {
        tag.append(static_cast<char>((body.size() >> shift) & 0x7F));
    }
    tagtest::writeFile(file, tag + body + fileBytes(file));
    return file;
}

bool hasNumber(const QString& entry, int number) {
    return entry.contains(u"Err:%1"_s.arg(number)) || entry.contains(u"Err: %1"_s.arg(number));
}

using RefusedSaveTest = tagtest::TagWindowTest;

TEST_F(RefusedSaveTest, ASaveThatFailsIsSaidInOneBoxAndTheFileIsLeftAsItWas) {
    enum class Cause { FrameNotKept, OtherSaveUnderWay, FileGone };
    const struct Case {
        const char* name;
        Cause cause;
        int number; // the error logged
        QString why;
    } kCases[] = {
        {"a frame that cannot be kept", Cause::FrameNotKept, 75,
         u"Le tag du fichier contient des informations qui ne peuvent pas être conservées par "
         u"l'enregistrement. Rien n'a été écrit dans le fichier."_s},
        {"another save of the sound under way", Cause::OtherSaveUnderWay, 75,
         u"Une autre modification de ce fichier est en cours (un autre enregistrement ou un autre "
         u"programme). Rien n'a été écrit dans le fichier : réessayez quand elle sera terminée."_s},
        {"the sound gone since it was read", Cause::FileGone, 53,
         u"Le fichier n'a pas pu être écrit ; la cause est notée dans la liste des incidents."_s},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString file = c.cause == Cause::FrameNotKept
                                 ? soundWithAFrameThatCannotBeKept(site.root())
                                 : tagtest::taggedSound(site.root(), u"tenu.mp3"_s);
        // The person opens the sound, then changes its title, which fits the tag's room.
        w->TxtMp3File.setText(file);
        ASSERT_TRUE(w->CommandEnregistrer->isEnabled());
        w->TexteTitre->setText(u"Titre de la personne"_s);
        const QByteArray before = fileBytes(file);
        std::optional<tagtest::HeldSave> other;
        if (c.cause == Cause::OtherSaveUnderWay) {
            other.emplace(site.root(), file);
            ASSERT_TRUE(other->held());
        }
        if (c.cause == Cause::FileGone) {
            ASSERT_TRUE(QFile::remove(file));
        }
        boxes.clear();
        const qsizetype logged = testsupport::errorEntries(kSaveProcedure).size();

        w->CommandEnregistrer->click();

        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0].prompt,
                  u"Les tags ne sont pas enregistrés.\n\n"_s + file + u"\n\n"_s + c.why);
        EXPECT_EQ(boxes[0].buttons, mb::vbOKOnly + mb::vbExclamation);
        EXPECT_EQ(boxes[0].title, u"Tag mp3"_s);
        const QStringList errors = testsupport::errorEntries(kSaveProcedure).mid(logged);
        EXPECT_FALSE(errors.isEmpty());
        for (const QString& e : errors) {
            EXPECT_TRUE(hasNumber(e, c.number)) << e.toStdString();
        }
        if (c.cause == Cause::FileGone) {
            EXPECT_FALSE(QFile::exists(file));
            continue;
        }
        EXPECT_TRUE(fileBytes(file) == before);
        if (other) {
            // The other save goes on unhindered and its title is the file's.
            EXPECT_EQ(other->finish(), 0);
            EXPECT_TRUE(tagtest::python(tagtest::kMutagenReader, {file})
                            .split(u'\n')
                            .contains(u"TIT2="_s + tagtest::kOtherTitle));
        }
        ASSERT_TRUE(QFile::remove(file));
    }
}

} // namespace

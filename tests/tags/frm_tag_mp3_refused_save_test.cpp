// A save that the component refuses, or that fails, is said to the person who clicked
// "Enregistrer": one box names why, from the refusal the component names, and the file is left as
// it was. Another save of the sound is a second process held in the middle of its change; a full
// disk and a read-only folder are small file systems of the test's own (root mounts them).
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/mount.h>

#include "common/errors.h"
#include "error_entries.h"
#include "held_save.h"
#include "id3v22_bytes.h"
#include "platform/controls/text_box.h"
#include "tag_change.h"
#include "tag_window_fixture.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;
using platform::tags::SaveRefusal;
using tagtest::fileBytes;

namespace {

const QString kSaveProcedure = u"FrmTagMP3:SaveTag"_s;

// A sound whose ID3v2.2 tag holds a recording date, which no ID3v2.3 frame can hold.
QString soundWithAFrameThatCannotBeKept(const QString& folder) {
    const QString file = folder + u"/date.mp3"_s;
    tagtest::makeMp3(file, 1);
    tagtest::writeFile(file, testsupport::id3v22TagWithADate() + fileBytes(file));
    return file;
}

bool hasNumber(const QString& entry, int number) {
    return entry.contains(u"Err:%1"_s.arg(number)) || entry.contains(u"Err: %1"_s.arg(number));
}

// A file system of the test's own at `folder`, unmounted at the end of the scope.
class SmallDisk {
public:
    SmallDisk(const QString& folder, const char* size)
        : m_folder(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        m_mounted = ::mount("feedmill-test", m_folder.constData(), "tmpfs", 0, size) == 0;
        m_error = errno;
    }
    ~SmallDisk() {
        for (auto it = m_binds.rbegin(); it != m_binds.rend(); ++it) {
            ::umount2(it->constData(), MNT_DETACH);
        }
        if (m_mounted) {
            ::umount2(m_folder.constData(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    [[nodiscard]] bool mounted() const { return m_mounted; }
    [[nodiscard]] std::string error() const { return std::strerror(m_error); }
    // The whole file system read-only, but the file `inside`, which stays writable in place: a
    // writable file in a folder that takes no new file.
    bool readOnlyBut(const QString& inside, const QString& writable) {
        const QByteArray target = QFile::encodeName(inside);
        if (::mount(QFile::encodeName(writable).constData(), target.constData(), nullptr, MS_BIND,
                    nullptr) != 0) {
            return false;
        }
        m_binds.push_back(target);
        return ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) ==
               0;
    }

private:
    QByteArray m_folder;
    std::vector<QByteArray> m_binds;
    bool m_mounted = false;
    int m_error = 0;
};

using RefusedSaveTest = tagtest::TagWindowTest;

TEST_F(RefusedSaveTest, ASaveThatFailsIsSaidInOneBoxAndTheFileIsLeftAsItWas) {
    enum class Cause { FrameNotKept, OtherSaveUnderWay, FileGone, DiskFull, ReadOnlyFolder };
    const struct Case {
        const char* name;
        Cause cause;
        int number;          // the error logged
        SaveRefusal refusal; // as the component names it
        QString why;
    } kCases[] = {
        {"a frame that cannot be kept", Cause::FrameNotKept, 75, SaveRefusal::FramesNotKept,
         u"Le tag du fichier contient des informations qui ne peuvent pas être conservées par "
         u"l'enregistrement. Rien n'a été écrit dans le fichier."_s},
        {"another save of the sound under way", Cause::OtherSaveUnderWay, 75,
         SaveRefusal::OtherChangeUnderWay,
         u"Une autre modification de ce fichier est en cours (un autre enregistrement ou un autre "
         u"programme). Rien n'a été écrit dans le fichier : réessayez quand elle sera terminée."_s},
        {"the sound gone since it was read", Cause::FileGone, 53, SaveRefusal::Other,
         u"Le fichier n'a pas pu être écrit ; la cause est notée dans la liste des incidents."_s},
        {"a full disk", Cause::DiskFull, 75, SaveRefusal::DiskFull,
         u"Le disque du fichier est plein. Libérez de la place, puis réessayez."_s},
        {"a folder that takes no new file, the sound writable in it", Cause::ReadOnlyFolder, 75,
         SaveRefusal::FolderNotWritable,
         u"Le dossier du fichier est en lecture seule, ou vous n'avez pas le droit d'y créer un "
         u"fichier : la nouvelle version du fichier y est construite avant de remplacer "
         u"l'ancienne."_s},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::optional<SmallDisk> disk;
        QString file;
        if (c.cause == Cause::FrameNotKept) {
            file = soundWithAFrameThatCannotBeKept(site.root());
        } else if (c.cause == Cause::DiskFull || c.cause == Cause::ReadOnlyFolder) {
            // A sound without an ID3v2 tag: its new tag is built into a new file beside it.
            disk.emplace(site.root() + u"/petit"_s, "size=2m");
            ASSERT_TRUE(disk->mounted()) << "a small file system needs root: " << disk->error();
            file = site.root() + u"/petit/sans-tag.mp3"_s;
            tagtest::makeMp3(file, 1);
        } else {
            file = tagtest::taggedSound(site.root(), u"tenu.mp3"_s);
        }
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
        if (c.cause == Cause::DiskFull) {
            // Every block taken, so that no new file or journal has room.
            QFile filler(site.root() + u"/petit/plein"_s);
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        if (c.cause == Cause::ReadOnlyFolder) {
            const QString writable = site.root() + u"/modifiable.mp3"_s;
            ASSERT_TRUE(QFile::copy(file, writable));
            ASSERT_TRUE(disk->readOnlyBut(file, writable)) << std::strerror(errno);
        }
        boxes.clear();
        const qsizetype logged = testsupport::errorEntries(kSaveProcedure).size();

        w->CommandEnregistrer->click();

        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0].prompt,
                  u"Les tags ne sont pas enregistrés.\n\n"_s + file + u"\n\n"_s + c.why);
        EXPECT_EQ(boxes[0].buttons, mb::vbOKOnly + mb::vbExclamation);
        EXPECT_EQ(boxes[0].title, u"Tag mp3"_s);
        EXPECT_EQ(w->requiredTagComponent().lastRefusal(), c.refusal);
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
        if (disk) {
            continue;
        }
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

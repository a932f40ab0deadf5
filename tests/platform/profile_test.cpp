/*
 * Ini files are read and written through the profile functions and compared byte by byte with what
 * Windows would leave in them. Fixed tables cover the rules of reading and of editing one line;
 * 3000 generated files then check the same rules on an in-memory document, some of them also on
 * disk. The tests with several processes run this binary again with ProfileChild.Write as its only
 * test: environment variables tell the child what to write, and short messages between parent and
 * child set the order.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <iostream>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_protocol.h"
#include "platform/win/ansi.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace profile = platform::win::profile;
namespace registry = platform::win::registry;

namespace {

const QString kFile = u"C:\\Tarvik\\Settings\\Test.ini"_s;

// The part of `before` that an edit replaced: everything between the common prefix and the
// common suffix of the two texts.
QByteArray replacedPart(const QByteArray& before, const QByteArray& after) {
    // From "k=1\r\n" to "k=22\r\n" the common prefix is "k=" and the common suffix the line end,
    // which leaves "1". A pure insertion gives an empty result.
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) {
        ++prefix;
    }
    // The suffix may not run into the prefix in either text. From "aa" to "aaa" the prefix is
    // already 2; counting the same bytes again as suffix would make the length below negative.
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    return before.mid(prefix, before.size() - prefix - suffix);
}

// Index of the first entry of that key, compared without regard to case.
std::optional<size_t> firstOccurrence(const std::vector<profile::ProfileEntry>& entries,
                                      const QString& key) {
    // The entries come in file order, so the first match is the line that reading and writing must
    // use.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key.toCaseFolded() == key.toCaseFolded()) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

namespace platform::win::profile {
// Lies in the namespace of ProfileEntry so that the comparison of whole vectors finds it. Keys are
// compared with their case, so an edit that respells a key counts as a difference.
bool operator==(const ProfileEntry& a, const ProfileEntry& b) {
    return a.key == b.key && a.value == b.value;
}
} // namespace platform::win::profile

class Profile : public testsupport::TestSiteFixture {};

TEST_F(Profile, ReadsKeysWithWindowsRules) {
    // The bytes are Windows-1252: \xC9 is É and \xE9 is é. General appears twice, the second time
    // in lower case, with a repeated Nom and a key of its own.
    site.writeFile(kFile, "; settings\r\n"
                          "Orphan=before any section\r\n"
                          "[General]\r\n"
                          "  Nom  =  Radio Nord  \r\n"
                          "Quoted=\"  spaced  \"\r\n"
                          "Single='x'\r\n"
                          "Half=\"abc\r\n"
                          "Empty=\r\n"
                          "Equals=a=b\r\n"
                          "\r\n"
                          "[ Second ]\r\n"
                          "KEY=upper\r\n"
                          "[\xC9mission]\r\n"
                          "Titre=\xC9t\xE9\r\n"
                          "[general]\r\n"
                          "Nom=second occurrence\r\n"
                          "Autre=in the second block\r\n");
    struct Case {
        const char* name;
        QString section;
        QString key;
        QString expected;
    };
    // No line of the file holds this text, so getting the default can be told from reading an
    // empty value.
    const QString fallback = u"<default>"_s;
    const Case cases[] = {
        {"blanks around key and value", u"General"_s, u"Nom"_s, u"Radio Nord"_s},
        {"section and key case", u"GENERAL"_s, u"nom"_s, u"Radio Nord"_s},
        {"double quotes keep inner blanks", u"General"_s, u"Quoted"_s, u"  spaced  "_s},
        {"single quotes", u"General"_s, u"Single"_s, u"x"_s},
        {"unpaired quote stays", u"General"_s, u"Half"_s, u"\"abc"_s},
        {"empty value is not the default", u"General"_s, u"Empty"_s, QString()},
        {"value holds the later equals", u"General"_s, u"Equals"_s, u"a=b"_s},
        {"blanks inside brackets", u"second"_s, u"key"_s, u"upper"_s},
        {"Windows-1252 names and values", u"émission"_s, u"TITRE"_s, u"Été"_s},
        {"first occurrence wins", u"General"_s, u"Nom"_s, u"Radio Nord"_s},
        {"key of a repeated section", u"General"_s, u"Autre"_s, u"in the second block"_s},
        {"lines before any section are no keys", QString(), u"Orphan"_s, fallback},
        {"missing key", u"General"_s, u"Absent"_s, fallback},
        {"missing section", u"Absent"_s, u"Nom"_s, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(profile::readString(kFile, c.section, c.key, fallback), c.expected);
    }
    const std::vector<profile::ProfileEntry> general = profile::readSection(kFile, u"general"_s);
    // Both blocks of the section are listed together: six entries of the first and two of the
    // second. The repeated Nom stays in the list although reading by key never reaches it.
    ASSERT_EQ(general.size(), 8u);
    EXPECT_EQ(general.front().key, u"Nom"_s);
    EXPECT_EQ(general.back().value, u"in the second block"_s);
}

TEST_F(Profile, MissingFilesGiveTheDefaultAndBareNamesLieInTheWindowsFolder) {
    // The file does not exist yet. The default comes back without its trailing blanks.
    EXPECT_EQ(profile::readString(kFile, u"A"_s, u"B"_s, u"def  "_s), u"def"_s);
    // The name is asked for below without a folder and in another case. The backslash that ends
    // the value must survive.
    site.writeFile(u"C:\\Windows\\Win.ini"_s, "[Brennick]\r\nBase=D:\\Tarvik\\\r\n");
    EXPECT_EQ(profile::readString(u"win.INI"_s, u"brennick"_s, u"base"_s, QString()),
              u"D:\\Tarvik\\"_s);
}

TEST_F(Profile, WritesTouchOnlyTheirOwnLine) {
    struct Case {
        const char* name;
        QByteArray before;
        QString section;
        QString key;
        QString value;
        QByteArray after;
    };
    // Replacing keeps everything up to the equals sign, so " MyKey = 1" becomes " MyKey =new",
    // without the blank that followed the sign. A new key goes before the blank lines that end its
    // section. Added lines end in CR LF whatever the file uses, and a last line without an end
    // gets one first. A new section is set off by an empty line. Each CR or LF inside a value
    // becomes one blank, so the text "[T]" in it cannot start a section.
    const Case cases[] = {
        {"replace a value, keeping the key as written", "; c\r\n[Sec]\r\n MyKey = 1\r\nz=2\r\n",
         u"SEC"_s, u"mykey"_s, u"new"_s, "; c\r\n[Sec]\r\n MyKey =new\r\nz=2\r\n"},
        {"new key after the section's last line", "[A]\nx=1\n\n[B]\ny=2", u"a"_s, u"z"_s, u"3"_s,
         "[A]\nx=1\nz=3\r\n\n[B]\ny=2"},
        {"new key in a last line without line end", "[A]\r\nx=1", u"A"_s, u"z"_s, u"3"_s,
         "[A]\r\nx=1\r\nz=3\r\n"},
        {"new section at the end", "[A]\rx=1\r", u"B"_s, u"k"_s, u"v"_s,
         "[A]\rx=1\r\r\n[B]\r\nk=v\r\n"},
        {"new file", "", u"S"_s, u"k"_s, u"v"_s, "[S]\r\nk=v\r\n"},
        {"a value is one line", "[S]\r\nk=1\r\n", u"S"_s, u"k"_s, u"a\r\n[T]\r\nb=c"_s,
         "[S]\r\nk=a  [T]  b=c\r\n"},
        {"Windows-1252 text", "[S]\r\n", u"S"_s, u"Titre"_s, u"Émission"_s,
         "[S]\r\nTitre=\xC9mission\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first eight characters of the case name the file. The two cases starting with "new
        // key " share one, which is written afresh for each; "new file" has a name to itself, so
        // its file is still missing when the write comes.
        const QString file = u"C:\\Tarvik\\W\\"_s + QString::fromLatin1(c.name).left(8) + u".ini"_s;
        if (!c.before.isEmpty()) {
            site.writeFile(file, c.before);
        } else {
            // An empty `before` stands for a missing file. Its folder must exist all the same, as
            // a write into a missing folder fails, so a neighbour is written to create it.
            site.writeFile(u"C:\\Tarvik\\W\\keep"_s, "");
        }
        ASSERT_TRUE(profile::writeString(file, c.section, c.key, c.value));
        EXPECT_EQ(site.readFile(file), c.after);
        // The value is copied first because replace changes the string it is called on.
        EXPECT_EQ(profile::readString(file, c.section, c.key, u"?"_s),
                  QString(c.value).replace(u'\r', u' ').replace(u'\n', u' '));
    }
}

// Windows, which the other programs of the suite use on the same files, reads and updates the
// first line of a repeated key.
TEST_F(Profile, RepeatedKeysReadAndWriteTheirFirstLine) {
    struct Case {
        const char* name;
        QByteArray before;
        QString section;
        QString key;
        QString first;
        QByteArray after; // once "new" is written
    };
    // An empty first value still counts as the first line and is the one written. Blocks with the
    // same section name act as one section: where the first block lacks the key, the line in the
    // second is updated and no new line is added to the first.
    const Case cases[] = {
        {"same key twice", "[S]\r\nk=first\r\nk=second\r\n", u"S"_s, u"k"_s, u"first"_s,
         "[S]\r\nk=new\r\nk=second\r\n"},
        {"another case further on", "[Bases]\r\nNbBase=2\r\nNBBASE=5\r\n", u"bases"_s, u"nbbase"_s,
         u"2"_s, "[Bases]\r\nNbBase=new\r\nNBBASE=5\r\n"},
        {"empty first value", "[S]\nk=\nx=1\nk=full\n", u"S"_s, u"K"_s, QString(),
         "[S]\nk=new\nx=1\nk=full\n"},
        {"blanks around the first", "[S]\r\n  K  = a \r\nk=b\r\n", u"S"_s, u"k"_s, u"a"_s,
         "[S]\r\n  K  =new\r\nk=b\r\n"},
        {"repeated section", "[S]\r\nk=1\r\n[T]\r\nk=t\r\n[s]\r\nk=2\r\nk=3\r\n", u"S"_s, u"k"_s,
         u"1"_s, "[S]\r\nk=new\r\n[T]\r\nk=t\r\n[s]\r\nk=2\r\nk=3\r\n"},
        {"only the second section holds it", "[S]\r\na=1\r\n[s]\r\nk=2\r\nK=3\r\n", u"S"_s, u"k"_s,
         u"2"_s, "[S]\r\na=1\r\n[s]\r\nk=new\r\nK=3\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.writeFile(kFile, c.before);
        EXPECT_EQ(profile::readString(kFile, c.section, c.key, u"?"_s), c.first);
        ASSERT_TRUE(profile::writeString(kFile, c.section, c.key, u"new"_s));
        EXPECT_EQ(site.readFile(kFile), c.after);
        // Reading again must meet the line just written; had the write gone to a later line, the
        // old first value would come back.
        EXPECT_EQ(profile::readString(kFile, c.section, c.key, u"?"_s), u"new"_s);
    }
}

TEST_F(Profile, WritesFailOnReadOnlyFilesAndMissingFolders) {
    site.writeFile(kFile, "[S]\r\nk=1\r\n");
    const QString native = site.native(kFile);
    // Only the file loses its write permission, not the folder. A writer that puts a new file in
    // place of the old one could still succeed, so the refusal has to come from the file's own
    // permissions.
    ASSERT_TRUE(QFile::setPermissions(native, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_FALSE(profile::writeString(kFile, u"S"_s, u"k"_s, u"2"_s));
    EXPECT_EQ(site.readFile(kFile), "[S]\r\nk=1\r\n");
    EXPECT_FALSE(profile::writeString(u"C:\\Absent\\x.ini"_s, u"S"_s, u"k"_s, u"1"_s));
    // The failed write must not leave a newly made folder behind.
    EXPECT_FALSE(QFile::exists(site.native(u"C:\\Absent"_s)));
}

TEST_F(Profile, SeesChangesMadeByOtherProgramsAtOnce) {
    site.writeFile(kFile, "[S]\r\nk=1\r\n");
    // This first read gives the code a chance to keep the contents; the reads after each change
    // must not answer from them.
    EXPECT_EQ(profile::readString(kFile, u"S"_s, u"k"_s, QString()), u"1"_s);
    // Same size, same clock tick: only the bytes tell the change.
    site.writeFile(kFile, "[S]\r\nk=2\r\n");
    EXPECT_EQ(profile::readString(kFile, u"S"_s, u"k"_s, QString()), u"2"_s);
    // A new file put in place of the old one.
    const QString native = site.native(kFile);
    site.writeFile(u"C:\\Tarvik\\Settings\\Other.ini"_s, "[S]\r\nk=3\r\n");
    // QFile::rename does not replace an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(native));
    ASSERT_TRUE(QFile::rename(site.native(u"C:\\Tarvik\\Settings\\Other.ini"_s), native));
    EXPECT_EQ(profile::readString(kFile, u"S"_s, u"k"_s, QString()), u"3"_s);
    ASSERT_TRUE(QFile::remove(native));
    // With the file gone the default must come back, not the last value read.
    EXPECT_EQ(profile::readString(kFile, u"S"_s, u"k"_s, u"gone"_s), u"gone"_s);
}

TEST_F(Profile, BadFilesNeverCrashAndKeepTheirOtherLines) {
    std::mt19937 random(20261214); // a fixed start: the same files on every run
    const QList<QByteArray> pieces = {
        "[General]",
        "[general]",
        "[ Other ]",
        "[",
        "]",
        "[Broken",
        "Key=Value",
        "key = v ",
        "=",
        "==",
        "Key",
        ";Key=comment",
        "\"quoted\"",
        "K\xE9y=\xE9t\xE9",
        QByteArray(1, '\0'),
        "\t",
        " ",
        "x=\"",
        "[\xC9mission]",
    };
    const QList<QByteArray> ends = {"\r\n", "\n", "\r", "", "\r\r\n", "\n\r"};
    const QStringList sections = {u"General"_s, u"OTHER"_s, u"Émission"_s, u"New"_s};
    const QStringList keys = {u"Key"_s, u"KÉY"_s, u"x"_s, u"Fresh"_s};
    // Gives an index from 0 to n - 1, so n must be above 0. The plain remainder keeps the files
    // the same everywhere, as the results of the standard distributions may differ between
    // libraries.
    auto pick = [&](qsizetype n) {
        return static_cast<qsizetype>(random() % static_cast<uint32_t>(n));
    };
    for (int file = 0; file < 3000; ++file) {
        SCOPED_TRACE(file);
        QByteArray bytes;
        // Kind 0 is random bytes, kind 1 mixes in lines of 100 KiB, and kinds 2 and 3 are made of
        // the pieces alone.
        const int kind = file % 4;
        const int lines = 1 + static_cast<int>(pick(30));
        for (int l = 0; l < lines; ++l) {
            if (kind == 0) { // binary garbage
                for (qsizetype b = pick(40); b > 0; --b) {
                    bytes.append(static_cast<char>(pick(256)));
                }
            } else {
                bytes += pieces[pick(pieces.size())];
                if (kind == 1 && pick(10) == 0) { // a very long line
                    bytes += QByteArray(100 * 1024, 'v');
                }
                // About one line in three gets a second piece with nothing between them, such as
                // "[Broken" followed by "Key=Value".
                if (pick(3) == 0) {
                    bytes += pieces[pick(pieces.size())];
                }
            }
            // The empty end joins a line to the next one; the mixed ends test how CR and LF are
            // paired.
            bytes += ends[pick(ends.size())];
        }
        const QString section = sections[pick(sections.size())];
        const QString key = keys[pick(keys.size())];
        const QString value = u"v%1 é"_s.arg(file);

        profile::IniDocument document(bytes);
        const QString otherSection = sections[pick(sections.size())];
        const QString otherKey = keys[pick(keys.size())];
        // Read before the edit, because setValue changes this same document.
        const std::optional<QString> otherBefore = document.value(otherSection, otherKey);
        // The listing of the section, in file order, tells which line is the first occurrence.
        const std::vector<profile::ProfileEntry> before = document.section(section);
        const std::optional<size_t> first = firstOccurrence(before, key);
        // Lookup by key and the listing must agree, also when the key is absent from both.
        EXPECT_EQ(document.value(section, key),
                  first ? std::optional(before[*first].value) : std::nullopt);
        document.setValue(section, key, value);

        EXPECT_EQ(document.value(section, key), value);
        if (first) { // only the first occurrence changed
            // The whole listing is compared, so later repeats, the order of the lines and the
            // spelling of the keys must all stay as they were.
            std::vector<profile::ProfileEntry> expected = before;
            expected[*first].value = value;
            EXPECT_EQ(document.section(section), expected);
        }
        // A new key or section is a pure insertion and leaves nothing replaced. A changed value
        // lies within one line, so a line end in the replaced part means that neighbouring text
        // was lost.
        const QByteArray replaced = replacedPart(bytes, document.bytes());
        EXPECT_FALSE(replaced.contains('\n') || replaced.contains('\r'))
            << "an edit reached beyond its line";
        // The second pair may be the one just written, in which case its value was meant to
        // change.
        if (otherSection.compare(section, Qt::CaseInsensitive) != 0 ||
            otherKey.compare(key, Qt::CaseInsensitive) != 0) {
            EXPECT_EQ(document.value(otherSection, otherKey), otherBefore);
        }
        // `bytes` still holds the text before the edit, so the functions working on files start
        // from the same contents and must end with the same bytes as the document. This runs for
        // 60 of the files.
        if (file % 50 == 0) { // the same through a real file
            site.writeFile(kFile, bytes);
            profile::readString(kFile, otherSection, otherKey, QString());
            ASSERT_TRUE(profile::writeString(kFile, section, key, value));
            EXPECT_EQ(site.readFile(kFile), document.bytes());
        }
    }
}

namespace {

constexpr char kProfileChildMode[] = "FEEDMILL_PROFILE_CHILD";
constexpr char kChildName[] = "FEEDMILL_PROFILE_NAME";
// Writer and checker share this number: each writer adds 200 keys, so 400 must be found for each
// mode.
constexpr int kKeysPerWriter = 200;
using platform::win::registry::kLocalMachine;
const QString kRegistryKey = u"Software\\Tarvik\\Concurrence"_s;

// The test binary run again as a second process writing into the same files. An unprivileged
// writer gives up root's rights, which would let it write in any folder.
// An unprivileged writer runs a copy of this binary kept in `site`'s folder, wherever the build
// lies.
testsupport::TestChild startWriter(const QString& mode, const QString& name,
                                   const testsupport::TestSite* site = nullptr) {
    QString program;
    if (site != nullptr) {
        program = testsupport::programCopyForNobody(site->root() + u"/bin"_s, site->root());
        // The function returns a value, so a fatal assertion, which returns nothing, cannot be
        // used here.
        EXPECT_FALSE(program.isEmpty());
    }
    // The name must match the child test below. Without a site the function is empty and the child
    // keeps the rights of its parent.
    return testsupport::TestChild(
        u"ProfileChild.Write"_s,
        {{QString::fromLatin1(kProfileChildMode), mode}, {QString::fromLatin1(kChildName), name}},
        site != nullptr ? std::function<void()>(testsupport::becomeNobody)
                        : std::function<void()>(),
        program);
}

// Used for writing and for checking alike. The writers' names keep their keys apart, A0 to A199
// and B0 to B199, so a missing key can only be a lost one.
QString childKey(const QString& name, int i) {
    return name + QString::number(i);
}

} // namespace

// Runs only as the child of the tests below.
TEST(ProfileChild, Write) {
    const QByteArray mode = qgetenv(kProfileChildMode);
    if (mode.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    // This mode writes once and reports at once; its parent sends no starting signal, so it must
    // leave before the wait below.
    if (mode == "in-place") {
        testsupport::sayToParent("written " +
                                 QByteArray::number(static_cast<bool>(
                                     profile::writeString(kFile, u"S"_s, u"k"_s, u"2"_s))));
        return;
    }
    const QString name = qEnvironmentVariable(kChildName);
    testsupport::sayToParent("ready");
    std::string line;
    std::getline(std::cin, line); // both writers start together
    int failures = 0;
    for (int i = 0; i < kKeysPerWriter; ++i) {
        const QString key = childKey(name, i);
        if (mode == "ini") {
            failures += profile::writeString(kFile, u"Cles"_s, key, key) ? 0 : 1;
        } else {
            // The terminating zero is part of the stored string data, and the parent compares it
            // too.
            const registry::RegValue value{.type = registry::kRegSz,
                                           .data = platform::win::toAnsi(key) + '\0'};
            failures += registry::setValue(kLocalMachine, kRegistryKey, key, value) ==
                                registry::kErrorSuccess
                            ? 0
                            : 1;
        }
    }
    testsupport::sayToParent("failures " + QByteArray::number(failures));
}

TEST_F(Profile, TwoProcessesWritingOneFileOrRegistryRootLoseNoKey) {
    // An older section that neither writer touches, read again at the end to show that their
    // rewriting kept it.
    site.writeFile(kFile, "[Autre]\r\nx=1\r\n");
    for (const QString& mode : {u"ini"_s, u"registry"_s}) {
        SCOPED_TRACE(mode.toStdString());
        testsupport::TestChild a = startWriter(mode, u"A"_s);
        testsupport::TestChild b = startWriter(mode, u"B"_s);
        // Both children must have reported before either is released; otherwise the first could
        // finish before the second starts, and their writes would never overlap.
        ASSERT_EQ(a.next(), "ready");
        ASSERT_EQ(b.next(), "ready");
        a.send("go");
        b.send("go");
        EXPECT_EQ(a.next(), "failures 0");
        EXPECT_EQ(b.next(), "failures 0");

        // Writers that report no failure are not proof enough: each could succeed and still
        // overwrite a key the other had just added. So every key is read back.
        int missing = 0;
        for (const QString& name : {u"A"_s, u"B"_s}) {
            for (int i = 0; i < kKeysPerWriter; ++i) {
                const QString key = childKey(name, i);
                if (mode == u"ini"_s) {
                    // The default is empty and no key is, so a missing key cannot pass for a found
                    // one.
                    missing += profile::readString(kFile, u"Cles"_s, key, QString()) == key ? 0 : 1;
                } else {
                    registry::RegValue value;
                    missing += registry::queryValue(kLocalMachine, kRegistryKey, key, value) ==
                                           registry::kErrorSuccess &&
                                       value.data == platform::win::toAnsi(key) + '\0'
                                   ? 0
                                   : 1;
                }
            }
        }
        EXPECT_EQ(missing, 0);
    }
    EXPECT_EQ(profile::readString(kFile, u"Autre"_s, u"x"_s, QString()), u"1"_s);
}

// Windows writes the file where it stands when its folder takes no new file but the file may be
// written. The writer runs as a user who may write the file and not the folder.
TEST_F(Profile, WritableFileInAReadOnlyFolderIsWrittenInPlace) {
    site.writeFile(kFile, "[S]\r\nk=1\r\n");
    const QString native = site.native(kFile);
    const QString folder = QFileInfo(native).absolutePath();
    constexpr auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    // Climbs from the file's folder up to the root of the site and gives each folder the mode
    // 0755, as the other user needs to pass through all of them to reach the file. The parent of
    // the root no longer starts with its path, which ends the loop.
    for (QString dir = folder; dir.startsWith(site.root()); dir = QFileInfo(dir).absolutePath()) {
        ASSERT_TRUE(QFile::setPermissions(dir, open));
    }
    // Must follow the loop, which would give the owner's write permission back. The folder now has
    // mode 0555.
    ASSERT_TRUE(QFile::setPermissions(folder, open & ~QFileDevice::WriteOwner));
    // The guard opens the folder again even after a failed assertion; without write permission
    // there, an ordinary user could not delete the files in it.
    const auto reopen = qScopeGuard([&] { QFile::setPermissions(folder, open); });
    ASSERT_TRUE(QFile::setPermissions(
        native, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                    QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    // The inode number identifies the file itself: writing in place keeps it, while renaming a new
    // file over the old one would change it.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(native).constData(), &before), 0);

    testsupport::TestChild writer = startWriter(u"in-place"_s, QString(), &site);
    // Waiting for this answer also makes sure that the write is over before the file is examined.
    EXPECT_EQ(writer.next(), "written 1");

    EXPECT_EQ(site.readFile(kFile), "[S]\r\nk=2\r\n");
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(native).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not written in place";
    // The file must be alone in its folder, with no temporary file left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(native).fileName()});
}

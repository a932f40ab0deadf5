// The rules under the FTP test window and its browser, on plain values, and the list's sort.
#include <QHeaderView>
#include <QSignalSpy>
#include <QTreeWidgetItem>
#include <optional>

#include <gtest/gtest.h>

#include "platform/controls/list_view.h"
#include "platform/error/error.h"
#include "platform/ftp/ftp_entry.h"
#include "publishing/frm_setup_ftp_test.h"
#include "publishing/ftp_browser.h"

using namespace Qt::StringLiterals;
using namespace publishing;

namespace {

TEST(ParentFolderRequest, AddsTheBoxsOwnSeparatorThenDotDot) {
    // The box is trimmed, a separator is chosen, and it is added only if the text does not end
    // with it. "  /emissions/2024  " becomes "/emissions/2024", contains a "/", and so gives
    // "/emissions/2024/..". A text without any "/", the empty one included, takes the backslash.
    const std::pair<QString, QString> cases[] = {
        {u"/emissions"_s, u"/emissions/.."_s},
        {u"/emissions/"_s, u"/emissions/.."_s},
        {u"  /emissions/2024  "_s, u"/emissions/2024/.."_s},
        {u"/"_s, u"/.."_s},
        {u"\\data"_s, u"\\data\\.."_s},
        {u"\\data\\"_s, u"\\data\\.."_s},
        // A "/" anywhere chooses it.
        {u"c:\\a/b"_s, u"c:\\a/b/.."_s},
        {QString(), u"\\.."_s},
        {u"   "_s, u"\\.."_s},
    };
    for (const auto& [box, asked] : cases) {
        EXPECT_EQ(parentFolderRequest(box), asked) << box.toStdString();
    }
}

TEST(SortAfterClick, SameColumnFlipsAnotherStartsAscending) {
    // The clicked column counts from 1 while the stored key counts from 0. With {1, 1}, a click on
    // column 4 means key 3, a new key, so the order restarts at 0 and gives {3, 0}; a click on
    // column 2 would mean key 1 again and flip the order.
    struct Case {
        BrowserSort before;
        int column;
        BrowserSort after;
    } const cases[] = {
        // Just loaded: column 0 ascending, so "Name" flips it.
        {{0, 0}, 1, {0, 1}}, {{0, 1}, 1, {0, 0}}, {{0, 0}, 2, {1, 0}},
        {{1, 0}, 2, {1, 1}}, {{1, 1}, 4, {3, 0}}, {{3, 1}, 6, {5, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sortAfterClick(c.before, c.column), c.after) << c.column;
    }
}

TEST(BrowserRow, PadsTheSizeAndKeepsTheListingsTexts) {
    struct Case {
        qint64 size;
        // Each hexadecimal digit holds the rights of one group: in 0x644 the 6 gives "rw-" and
        // each 4 gives "r--". The constants must stay hexadecimal; 644 in decimal would be other
        // bits.
        int attributes;
        bool folder;
        // Sizes are padded on the left to nine characters, so 1234 gets five spaces. A longer
        // number is not cut: 1234567890 keeps its ten digits.
        QString sizeCell;
        QString permissions;
    } const cases[] = {
        {1234, 0x644, false, u"     1234"_s, u"-rw-r--r--"_s},
        {123456789, 0x755, true, u"123456789"_s, u"drwxr-xr-x"_s},
        {1234567890, 0, false, u"1234567890"_s, u"----------"_s},
        {0, 0, true, u"        0"_s, u"d---------"_s},
        {7, 0x777, false, u"        7"_s, u"-rwxrwxrwx"_s},
        // A link stays a link, folder or not.
        {12, platform::ftp::kAttributeLink | 0x777, true, u"       12"_s, u"lrwxrwxrwx"_s},
    };
    for (const Case& c : cases) {
        platform::ftp::FtpEntry entry;
        entry.name = u"émission 1.mp3"_s;
        entry.size = c.size;
        entry.attributes = c.attributes;
        entry.isFolder = c.folder;
        entry.date = u"Dec  5  2024"_s;
        entry.owner = u"ftp"_s;
        entry.group = u"users"_s;
        EXPECT_EQ(browserRow(entry), (QStringList{u"émission 1.mp3"_s, c.sizeCell, c.permissions,
                                                  u"Dec  5  2024"_s, u"ftp"_s, u"users"_s}));
        // The row is judged by the first letter of its permissions text alone, so the link case,
        // although its entry is marked as a folder, is not a folder row.
        EXPECT_EQ(isFolderRow(c.permissions), c.permissions.startsWith(u'd'));
        // The window's names give the same texts.
        const int32_t attributes = c.attributes;
        const bool folder = c.folder;
        const int64_t size = c.size;
        const int16_t width = 9;
        EXPECT_EQ(FrmSetupFTPTest::FilePerms(attributes, folder), c.permissions);
        EXPECT_EQ(FrmSetupFTPTest::LeftPad(size, width), c.sizeCell);
    }
}

TEST(TestConnection, TrimsTheNamesAndReadsTheLeadingNumbers) {
    struct Case {
        // Numbers are read from the start of the text up to the first character that does not fit,
        // so " 2121x" gives 2121 and "abc" gives 0. A half is then rounded to the even neighbour:
        // 20.5 becomes 20, but 21.5 becomes 22. Negative values pass through unchanged.
        QString port;
        QString timeout;
        int32_t expectedPort;
        int32_t expectedTimeout;
    } const cases[] = {
        {u"21"_s, u"60"_s, 21, 60},        {u"abc"_s, QString(), 0, 0},
        {u" 2121x"_s, u"15s"_s, 2121, 15}, {u"20.5"_s, u"0.5"_s, 20, 0},
        {u"21.5"_s, u"1.5"_s, 22, 2},      {u"-3"_s, u"-1"_s, -3, -1},
    };
    for (const Case& c : cases) {
        // Trimming touches the ends only; the space inside " p w " survives.
        const TestConnection t =
            testConnection(u" ftp.example "_s, c.port, c.timeout, u" moi "_s, u" p w "_s);
        EXPECT_EQ(t.server, u"ftp.example"_s);
        EXPECT_EQ(t.user, u"moi"_s);
        EXPECT_EQ(t.password, u"p w"_s);
        EXPECT_EQ(t.port, c.expectedPort) << c.port.toStdString();
        EXPECT_EQ(t.timeoutSeconds, c.expectedTimeout) << c.timeout.toStdString();
    }
    // A port beyond a Long is the system's overflow.
    EXPECT_THROW(static_cast<void>(testConnection({}, u"99999999999"_s, {}, {}, {})),
                 platform::Error);
}

TEST(TransferTarget, RowsShowPageOrNowhere) {
    // The cases sit on the edges: 0 and 11 are the first and last row, 12 is just past them, and
    // -1 alone among the negative cases means the show page.
    const std::pair<int16_t, TransferTarget> cases[] = {
        {0, TransferTarget::FtpRow},   {11, TransferTarget::FtpRow},
        {12, TransferTarget::Nowhere}, {-1, TransferTarget::ShowPage},
        {-2, TransferTarget::Nowhere}, {-32768, TransferTarget::Nowhere},
    };
    for (const auto& [index, target] : cases) {
        EXPECT_EQ(transferTarget(index), target) << index;
    }
}

class ListViewSort : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char16_t* c : {u"Name", u"Size"}) {
            list.ColumnHeaderAdd(QString(), QString::fromUtf16(c), 1000);
        }
    }
    // Reads the first column in the order the list shows it, so the tests see the effect of a sort
    // and not the order of insertion.
    QStringList names() const {
        QStringList texts;
        for (int r = 0; r < list.topLevelItemCount(); ++r) {
            texts << list.topLevelItem(r)->text(0);
        }
        return texts;
    }
    platform::controls::ListView list;
};

TEST_F(ListViewSort, SortsByTheCellsTextsWithoutCaseAndKeepsEqualsInOrder) {
    // "b" and "a" share a size and "A" and "a" differ only in case, so each column has one pair of
    // equals whose order can be watched.
    list.ListItemsAdd({{u"b"_s, u"     1234"_s},
                       {u"A"_s, u"123456789"_s},
                       {u"c"_s, u"        7"_s},
                       {u"a"_s, u"     1234"_s}});
    EXPECT_EQ(names(), (QStringList{u"b"_s, u"A"_s, u"c"_s, u"a"_s})) << "not sorted yet";
    // Setting the key alone moves nothing that is checked here; the rows are compared once sorting
    // is switched on. A space sorts before a digit, which is why the padded 7 comes before 1234.
    list.setSortKey(1);
    list.setSorted(true);
    // Padded sizes come by value; equal sizes keep the order they came in.
    EXPECT_EQ(names(), (QStringList{u"c"_s, u"b"_s, u"a"_s, u"A"_s}));
    // Descending order does not reverse equals: "b" still precedes "a" at size 1234.
    list.setSortOrder(1);
    EXPECT_EQ(names(), (QStringList{u"A"_s, u"b"_s, u"a"_s, u"c"_s}));
    list.setSortKey(0);
    // "A" and "a" compare as equal here and keep the order they had in the previous sort.
    list.setSortOrder(0);
    EXPECT_EQ(names(), (QStringList{u"A"_s, u"a"_s, u"b"_s, u"c"_s}));
    // While sorted, an added item takes its place after its equals.
    list.ListItemAdd(u"B"_s, {u"        1"_s});
    list.ListItemsAdd({{u"0"_s, u"9"_s}});
    EXPECT_EQ(names(), (QStringList{u"0"_s, u"A"_s, u"a"_s, u"b"_s, u"B"_s, u"c"_s}));
    // With sorting off, a new item goes to the end, even a "0" that would otherwise come near the
    // top.
    list.setSorted(false);
    list.ListItemAdd(u"0"_s);
    EXPECT_EQ(names().last(), u"0"_s);
}

TEST_F(ListViewSort, TellsHeaderClicksAndDoubleClicksAndGivesTheFirstSelectedItem) {
    QSignalSpy columns(&list, &platform::controls::ListView::ColumnClick);
    QSignalSpy doubles(&list, &platform::controls::ListView::DblClick);
    list.ListItemsAdd({{u"x"_s, u"1"_s}, {u"y"_s, u"2"_s}, {u"z"_s, u"3"_s}});
    EXPECT_EQ(list.SelectedItem(), nullptr);
    // Selected from the bottom up on purpose: the item returned is the first by its place in the
    // list, not the first one selected.
    list.topLevelItem(2)->setSelected(true);
    list.topLevelItem(1)->setSelected(true);
    EXPECT_EQ(list.SelectedItem(), list.topLevelItem(1));
    // The header's signal is raised directly, so no mouse or visible window is needed. The section
    // index is passed on as it is, counted from 0, so 1 is "Size" here, whereas sortAfterClick
    // counts from 1.
    emit list.header()->sectionClicked(1);
    ASSERT_EQ(columns.size(), 1);
    EXPECT_EQ(columns[0][0].toInt(), 1);
    // A click sorts nothing by itself.
    EXPECT_FALSE(list.Sorted());
    emit list.itemDoubleClicked(list.topLevelItem(0), 0);
    EXPECT_EQ(doubles.size(), 1);
    // Sorting keeps the selection.
    list.setSortOrder(1);
    list.setSorted(true);
    // Descending order turns x, y, z into z, y, x. Both "y" and "z" are still selected, and "z"
    // now comes first.
    EXPECT_EQ(list.SelectedItem()->text(0), u"z"_s);
}

// "Transférer" hands over only the folder this connection listed; otherwise the target keeps its
// own, and a word says so when the box shows another folder.
TEST(FolderHandOver, OnlyTheListedFolderGoesAndAnotherShownOneIsSaid) {
    const struct {
        const char* name;
        QString box;
        QString listed;
        QString target;
        // An empty optional means the target's folder is left alone, which differs from writing an
        // empty text.
        std::optional<QString> written;
        bool said;
    } kCases[] = {
        {"the listed folder", u"/a/b"_s, u"/a/b"_s, u"/x/"_s, u"/a/b/"_s, false},
        {"the listed root", u"/"_s, u"/"_s, u"/x/"_s, u"/"_s, false},
        {"typed, not listed", u"/a/c"_s, u"/a/b"_s, u"/x/"_s, std::nullopt, true},
        {"nothing listed", u"/"_s, QString(), u"/x/"_s, std::nullopt, true},
        {"the target's own folder", u"/x"_s, QString(), u"/x/"_s, std::nullopt, false},
        {"the target's own folder, its slash", u"/x/"_s, u"/a"_s, u"/x/"_s, std::nullopt, false},
        {"an empty box", QString(), QString(), u"/x/"_s, std::nullopt, true},
        {"an empty box and target", QString(), QString(), QString(), std::nullopt, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The listed folder gains a closing slash when handed over, so "/a/b" is written as
        // "/a/b/" while "/" stays as it is. A box that matches the target apart from that slash,
        // like "/x" against "/x/", needs neither a write nor a notice. An empty listed folder
        // means nothing was opened, so even "/" is not handed over.
        const FolderHandOver h = folderHandOver(c.box, c.listed, c.target);
        EXPECT_EQ(h.written, c.written);
        // Stops the case here on a mismatch, because the notice is dereferenced below.
        ASSERT_EQ(h.notice.has_value(), c.said);
        if (c.said) {
            // The notice quotes the refused folder and the one that stays. Passing both texts in
            // one arg call keeps a "%2" inside a folder name from being replaced in its turn.
            EXPECT_EQ(*h.notice,
                      u"Dossier non transféré : « %1 » n'a pas été ouvert sur le serveur (Entrée "
                      u"dans la case « Dossier » l'ouvre). Le dossier reste « %2 »."_s.arg(
                          c.box, c.target));
        }
    }
}

// The test window's failures in French; the server's or the library's words follow between
// brackets when they tell more than the cause.
TEST(FtpErrorInFrench, TheCauseInFrenchThenOnlyTheServersOwnReply) {
    using platform::ftp::FtpStatus;
    const struct {
        FtpStatus status;
        // The detail counts as a server reply when it opens with a three-digit code, as "530 Login
        // incorrect." does once trimmed; "2000 is not a reply" has four digits and is dropped.
        QString detail;
        QString said;
    } kCases[] = {
        {FtpStatus::Cancelled, u"Operation cancelled"_s, u"Opération annulée"_s},
        {FtpStatus::NotConnected, u"Not connected"_s, u"Pas de connexion au serveur"_s},
        {FtpStatus::Busy, u"Busy"_s, u"Une autre opération est en cours"_s},
        {FtpStatus::LoginDenied, u" 530 Login incorrect. "_s,
         u"Utilisateur ou mot de passe refusé (530 Login incorrect.)"_s},
        // The library's and the session's English never follows the cause.
        {FtpStatus::CouldNotConnect, u"Couldn't connect to server"_s,
         u"Connexion au serveur impossible"_s},
        {FtpStatus::TimedOut,
         u"Operation timed out after 60000 milliseconds with 0 bytes received"_s,
         u"Le serveur n'a pas répondu à temps"_s},
        {FtpStatus::TransferFailed, u"The server closed the connection"_s,
         u"Le transfert a échoué"_s},
        {FtpStatus::SecurityFailed, u"SSL certificate problem: self-signed certificate"_s,
         u"La connexion sécurisée a échoué"_s},
        {FtpStatus::ServerRefused, u"2000 is not a reply"_s, u"Le serveur a refusé la commande"_s},
        {FtpStatus::CouldNotConnect, u"421 Too many connections (2) from this IP"_s,
         u"Connexion au serveur impossible (421 Too many connections (2) from this IP)"_s},
        {FtpStatus::TimedOut, QString(), u"Le serveur n'a pas répondu à temps"_s},
        {FtpStatus::FolderRefused, u"550 No such file"_s,
         u"Le serveur refuse ce dossier (550 No such file)"_s},
        {FtpStatus::Failed, u"   "_s, u"Erreur FTP"_s},
        {FtpStatus::Failed,
         u"The folder's listing is too long (over 16777216 bytes or 100000 entries)"_s,
         u"La liste du dossier est trop longue"_s},
        {FtpStatus::Ok, u"anything"_s, QString()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.said.toStdString());
        // A blank detail adds no empty brackets, and Ok gives an empty text whatever the detail
        // says. The over-long listing arrives as plain Failed, so its own French sentence depends
        // on the detail's wording and the two must change together.
        EXPECT_EQ(ftpErrorInFrench(c.status, c.detail), c.said);
    }
}

} // namespace

#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

// The journal of an in-place change of a sound's bytes, and what becomes of one that a killed
// process left. A journal lives beside its sound, in the hidden folder ".feedmill-tag-journals"
// of the sound's folder, so that every station of the site that reads the sound finds it; only
// where that folder takes no new file does it go to the user's own data folder, where earlier
// versions kept every journal and where they are still read. A journal names its file by inode
// (by device and inode in the user's folder), not by path: a file renamed in its folder, and
// every link of it in the user's folder, finds it. It keeps the
// bytes each range held before the change, checksums of the bytes the change puts there and the
// bytes it adds after the end, so that the next reader can tell whether the file still holds
// exactly the interrupted change. Only then are the old bytes put back; a file written since by
// anyone else is left alone and its journal set aside.
namespace platform::tags {

// The user's own folder of journals: "feedmill/tag-journals" in the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share). Set-aside journals go to its "set-aside" folder.
QString journalFolder();

// The site's folder of the journals of the sounds of `folder`: its hidden ".feedmill-tag-journals"
// (set-aside journals in its "set-aside" folder). Never listed as a sound: hidden, and a folder.
QString siteJournalFolder(const QString& folder);

// Steps of a change and of its playback, reported to a watcher: a test stops its process at one
// to leave what a kill there leaves.
enum class ChangeStep {
    JournalNamed,    // the journal is whole under its name, before any byte of the file changes
    RangeJournalled, // a further range's old bytes are in the journal, the file not yet written
    RangeWritten,    // a range of the file holds its new bytes, not yet on disk
    ChangeSynced,    // every new byte is on disk; the journal still there
    PlaybackChecked, // the file was found to hold the change; nothing put back yet
    RangePutBack,    // one range holds its old bytes again
    SizePutBack,     // the file has its old size again
    PlaybackSynced,  // the old bytes are on disk; the journal still there
    CopyWhole,       // a new version of the file is whole beside it, not yet renamed over it
};
void setChangeStepWatcher(std::function<void(ChangeStep)> watcher);
void reportChangeStep(ChangeStep step);

// What a look for an interrupted change of a file found and did.
struct SettledChange {
    enum class Outcome {
        Nothing,  // no journal of the file
        Undone,   // the file held the interrupted change: its old bytes are back
        SetAside, // the file no longer held it (written since): left alone, journal set aside
        // A change under way, a file that cannot be written back, or a journal that cannot be
        // read (set aside, `unreadable`): nothing done, and the sound is not to be read.
        Pending,
    };
    Outcome outcome = Outcome::Nothing;
    QString file;          // native path the file was looked up by
    QString journal;       // the journal (its set-aside path once set aside)
    QString why;           // for SetAside and Pending, in words
    bool underWay = false; // Pending because a live change holds the journal (not reported)
    // Pending because the journal cannot be read whole: the file is left as the kill left it and
    // the journal set aside (`journal`); the sound stays refused until a person removes that
    // journal or writes the file.
    bool unreadable = false;
};

// Where each outcome other than Nothing is told (the program's log), but for a change still under
// way (this process's own open change among them); none by default.
void setSettledChangeReporter(std::function<void(const SettledChange&)> reporter);

// Settles the interrupted change of the file `native` names, if a journal of it is pending, and
// tells the reporter. An older version's journal beside the file (".<name>.tag-journal") cannot
// show that the file still holds its change: it is set aside. Its old bytes are put back under the
// sound's lock (SaveLock), which this takes unless `soundLocked` (a save that holds it); when
// another process holds it, the change stays Pending, under way.
SettledChange settleInterruptedChange(const QString& native, bool soundLocked = false);

// At the program's start: every pending journal of the user's own folder, and those beside the
// sounds that this station's notes name, whose file still bears the name it was changed under; the
// others wait for a reader that opens the file by another name, but for one whose name now holds
// another file (a kill between a replacement's rename and the end of its change left it to an inode
// without a name): that one is set aside, the file at the name untouched. Also removes the
// unfinished journals that processes killed while making them left.
std::vector<SettledChange> settleAllInterruptedChanges();

// ---- For the change itself (tag_file_writes.cpp) ----------------------------------------------

// The journal's name in the user's folder for the file of that device and inode.
QByteArray journalPathOf(quint64 device, quint64 inode);
// The journal's name in the site's folder for the file `canonical` (its own path, links
// resolved) of that inode.
QByteArray siteJournalPathOf(const QString& canonical, quint64 inode);
// A note in the user's own folder that this station keeps a journal beside the file `canonical`
// (of that device and inode), so that its start finds the saves it was killed in; its path, empty
// when it could not be written (the journal is still found by every reading of the sound).
QByteArray noteJournalBeside(quint64 device, quint64 inode, const QByteArray& canonical);
// The site's folder of journals for the file `canonical`, made when missing, open to those the
// sound's folder is open to (its mode and group); empty when it cannot be made.
QString makeSiteJournalFolder(const QString& canonical);
// The journal's first bytes: its mark, the file's device, inode, size and path.
QByteArray journalHeader(quint64 device, quint64 inode, qint64 size, const QByteArray& path);
// One range: `old` held at `offset` (`old.size()` bytes inside the file), replaced by `data`
// (as long or longer: the rest is added after the file's end).
QByteArray journalRecord(qint64 offset, const QByteArray& old, const QByteArray& data);
// Puts the old bytes and the size of the journal `bytes` back into the open file, on disk.
bool playJournalBack(int fd, const QByteArray& bytes);

} // namespace platform::tags

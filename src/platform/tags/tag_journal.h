#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The journal of an in-place change of a sound's bytes, and what becomes of one that a killed
// process left. A journal lives in a hidden folder ".feedmill-tag-journals" of the site, so that
// every station that reads the sound finds it: the one of the highest folder above the sound, in
// the drive that holds it and on its own file system, that takes one (the sound's own folder for a
// sound outside every drive); a sound moved to another folder of that drive, within its file
// system, is found there by any station. Only where no such folder takes a new file does it go to
// the user's own data folder, where earlier versions kept every journal and where they are still
// read. A journal names its file by inode (by device and inode in the user's folder), not by path:
// a file renamed or moved, and every link of it in the user's folder, finds it. It keeps the
// bytes each range held before the change, checksums of the bytes the change puts there and the
// bytes it adds after the end, so that the next reader can tell whether the file still holds
// exactly the interrupted change. Only then are the old bytes put back; a file written since by
// anyone else is left alone and its journal set aside. A journal is never set aside because no
// name of its folder bears its file: the sound may lie elsewhere.
namespace platform::tags {

// The user's own folder of journals: "feedmill/tag-journals" in the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share). Set-aside journals go to its "set-aside" folder.
QString journalFolder();

// The site's folder of journals that `folder` holds: its hidden ".feedmill-tag-journals"
// (set-aside journals in its "set-aside" folder). Never listed as a sound: hidden, and a folder.
QString siteJournalFolder(const QString& folder);

// The site's folders of journals where a journal of the sound `canonical` (its own path, links
// resolved) may be, the one a change uses first: those of each folder from the highest above the
// sound, in the drive that holds it (platform::win::driveFolder) and on the sound's own file
// system, down to the sound's own folder. Outside every drive, the sound's own folder's alone.
QStringList siteJournalFoldersOf(const QString& canonical);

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
    ID3v1Kept,       // a save's ID3v1 tag kept for the new version of the file, nothing written
    CopyBegun,       // a new version of the file beside it holds its head, not yet the rest
    CopyWhole,       // a new version of the file is whole beside it, not yet renamed over it
    CopyRenamed,     // the new version bears the name, the folder not yet synced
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
// tells the reporter; and removes the hidden copies that killed saves left in its folder. An older
// version's journal beside the file (".<name>.tag-journal") cannot show that the file still holds
// its change: it is set aside. Its old bytes are put back under the sound's lock (SaveLock), which
// this takes unless `soundLocked` (a save that holds it); when another process holds it, the change
// stays Pending, under way.
SettledChange settleInterruptedChange(const QString& native, bool soundLocked = false);

// At the program's start: every pending journal of the user's own folder, and those in the site's
// folders that this station's notes name, whose file still bears the name it was changed under;
// the others wait for a reader that opens the file where it now lies. Also removes the unfinished
// journals that processes killed while making them left, and the hidden copies that killed saves
// left beside the sounds the notes name.
std::vector<SettledChange> settleAllInterruptedChanges();

// ---- For the change itself (tag_file_writes.cpp) ----------------------------------------------

// The journal's name in the user's folder for the file of that device and inode.
QByteArray journalPathOf(quint64 device, quint64 inode);
// The journal of the file `canonical` (its own path, links resolved) of that inode in the site's
// folders: the one there is, else its name in the first of siteJournalFoldersOf.
QByteArray siteJournalPathOf(const QString& canonical, quint64 inode);
// A note in the user's own folder that this station keeps the journal `journal` of the file
// `canonical` (of that device and inode) in a site's folder, so that its start finds the saves it
// was killed in, wherever the sound lies by then; its path, empty when it could not be written
// (the journal is still found by every reading of the sound).
QByteArray noteJournalBeside(quint64 device, quint64 inode, const QByteArray& canonical,
                             const QByteArray& journal);
// Removes from `folder` the program's hidden temporaries (".<name>.fmtmp-XXXXXX") of the name
// `stem`, or of any name when `stem` is empty, that killed processes left: those no process holds
// that hold bytes or were last written before this process started. A temporary still empty and
// made since is never locked here: its maker locks it before it writes a byte. No other file is
// taken for one. False when one is left (held, being made, or not to be told).
bool removeLeftoverTemporaries(const QString& folder, const QByteArray& stem = {});
// The journal's first bytes: its mark, the file's device, inode, size and path.
QByteArray journalHeader(quint64 device, quint64 inode, qint64 size, const QByteArray& path);
// One range: `old` held at `offset` (`old.size()` bytes inside the file), replaced by `data`
// (as long or longer: the rest is added after the file's end).
QByteArray journalRecord(qint64 offset, const QByteArray& old, const QByteArray& data);
// Puts the old bytes and the size of the journal `bytes` back into the open file, on disk.
bool playJournalBack(int fd, const QByteArray& bytes);

} // namespace platform::tags

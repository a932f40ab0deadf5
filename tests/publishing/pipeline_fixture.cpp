/*
 * Sets up what a publication needs on a test site, runs it, and lets a test read back the result.
 * SetUp() fixes the clock, makes or reopens the record files, fills the settings form and installs
 * a hook that records each hand-off to the upload stage. Rows are written by filling a file's
 * global record buffer and inserting it; image() and field() read through the same buffers, so
 * each call replaces what the buffer held. A run that has a parent site works on the parent's
 * drives and record files instead of making its own.
 */
#include "pipeline_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "catalogue_files.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_settings.h"
#include "common/log_lists.h"
#include "database/btr_creation.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers_catalogue.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "feed/flux.h"
#include "log_capture.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/ansi.h"
#include "platform/win/paths.h"
#include "settings/frm_setup.h"
#include "suite_sound.h"

namespace pipelinetest {

namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;
using A = db::TBtrBuf044;
using S = db::TBtrBuf043;

namespace {

const QString kData = u"C:\\TK_Data\\"_s;
const QString kAppPaths = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\"_s;

// Opens file `file` of base 0 at `path` as the start-up leaves it.
void openForBase0(int16_t file, const QString& path, const QString& label) {
    // Btrieve keeps the state of the open file in this block, so later operations on the file must
    // use this very one. It is cleared first, so nothing remains from the test before.
    platform::btrieve::PositionBlock& block = db::PbSBtrBlocPosition[0][file][1];
    block = {};
    // For an Open, Btrieve takes the file's path from the key buffer, as ANSI text.
    QByteArray key = platform::win::toAnsi(path);
    int32_t length = 0;
    ASSERT_EQ(BTRCALL(op::Open, block, db::recordImage(file), length, key, 255, 0), st::Success)
        << file;
    // Filled in only after the Open succeeded, so the tables do not show a file as open when it is
    // not. The record length comes from the size of the file's buffer.
    db::PbIBtrFichierDemande[0][file][1] = -1;
    db::PbBBtrFichierOuvert[0][file][1] = true;
    db::PbSBtrLibelleFichier[0][file] = label;
    db::PbIBtrLngEnregistrement[file] = static_cast<int16_t>(db::recordImage(file).size());
}

// Makes file `file` empty from its catalogue row; its path.
QString createFile(int16_t file) {
    // ASSERT cannot be used in a function that returns a value, so a failed creation is only
    // reported here and the caller carries on with whatever path came back.
    QString path;
    EXPECT_EQ(
        db::createEmptyFile(testsupport::descriptionOf(file), u"ON"_s, kData, 1, false, {}, path),
        st::Success)
        << file;
    return path;
}

// Writes what the file's global buffer holds at this moment, so the caller must have cleared and
// filled it just before. BTRieve() leaves its result in PbIBtrStatus.
void insert(int16_t file) {
    QString key;
    db::BTRieve(0, op::Insert, key, 0, file, 1, u"Test:Insert"_s);
    ASSERT_EQ(db::PbIBtrStatus, st::Success) << file;
}

} // namespace

// Masks the given fields so that two images can be compared on everything else. Each field is
// overwritten with as many bytes as it had, which keeps the offsets of the others valid; the
// fields must lie inside the image. The caller's image is not touched, as it is passed by value.
QByteArray withoutFields(QByteArray image, std::initializer_list<db::Field> fields) {
    for (const db::Field& f : fields) {
        image.replace(f.offset, f.width * f.count, QByteArray(f.width * f.count, '\x7f'));
    }
    return image;
}

// Empty in an ordinary run. When set, it names the site of the run that started this one, and
// SetUp() then shares that site's drives and record files.
QString childOfSite() {
    return qEnvironmentVariable("FEEDMILL_PIPELINE_PARENT_SITE");
}

void PipelineTest::SetUp() {
    if (!childOfSite().isEmpty()) {
        // The parent's drive map: the same records, folders and settings files.
        qputenv("TARVIK_ROOT", (childOfSite() + u"/drives"_s).toUtf8());
    }
    QDir().mkpath(native(u"C:\\Log\\"_s));
    Lib_Public::PbSDossierLog = u"C:\\Log\\"_s;
    Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
    QDir().mkpath(native(kSettings));
    Lib_Public::PbSDossierSettings = kSettings;
    // With the time fixed, a stamp can be expected to the digit: 20261213 and 055600.
    clock.set(QDate(2026, 12, 13), QTime(5, 56, 24));
    // Nobody can answer a message box in a test run; each one is recorded for the test to check
    // and answered with Ignore.
    seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
        boxes << r;
        return platform::win::mb::vbIgnore;
    });
    main = Frm_Main::instance();
    setup = FrmSetup::instance();

    db::InitGeneralData();
    QDir().mkpath(native(kData));
    // The paths are matched to this table by position, and the list written for a child run has
    // the same order, so parent and child must agree on the table.
    const struct {
        int16_t file;
        const char* label;
    } files[] = {{21, "Vedi021"}, {22, "Vedi022"}, {26, "Vedi026"},
                 {43, "Vedi043"}, {44, "Vedi044"}, {45, "Vedi045"}};
    // A child run works on its parent's files: it opens them as they are.
    const QString list = site.root() + u"/record-files.txt"_s;
    QStringList paths;
    if (childOfSite().isEmpty()) {
        // `out` closes at the end of this block, so the list is complete on disk before a test can
        // start a child run.
        QFile out(list);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (const auto& f : files) {
            paths << createFile(f.file);
            out.write(paths.back().toUtf8() + '\n');
        }
    } else {
        QFile in(childOfSite() + u"/record-files.txt"_s);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // Each path ends with a newline, so a plain split of six paths would give seven parts, the
        // last one empty, and the count below would fail.
        paths = QString::fromUtf8(in.readAll()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(paths.size(), std::size(files));
    }
    for (size_t i = 0; i < std::size(files); ++i) {
        ASSERT_NO_FATAL_FAILURE(openForBase0(files[i].file, paths.at(static_cast<qsizetype>(i)),
                                             QString::fromLatin1(files[i].label)));
    }
    Lib_Public::PbLNoStation[0] = 1;

    QDir().mkpath(native(kUpload));
    QDir().mkpath(native(kSounds));
    setup->TexteDossier[0]->setText(kUpload);
    setOption(1, true);
    setOption(2, false);
    setOption(3, false);
    setFormat(u"mp3"_s);
    // findText() gives -1 for an entry that is not in the list, which would leave nothing
    // selected; the two assertions below catch that.
    setup->ComboPodCastSonFrequence->setCurrentIndex(
        setup->ComboPodCastSonFrequence->findText(u"44100"_s));
    setup->ComboPodCastSonBitRate->setCurrentIndex(
        setup->ComboPodCastSonBitRate->findText(u"128"_s));
    ASSERT_EQ(setup->ComboPodCastSonFrequence->Text(), u"44100"_s);
    ASSERT_EQ(setup->ComboPodCastSonBitRate->Text(), u"128"_s);
    useConverter(QStringLiteral(FEEDMILL_CORE_CONVERTER));

    // The feed's fields and the queued names are copied at the moment of the hand-off, since they
    // live in globals that the next publication may change. The hand-off is stored before feedSent
    // is set, so the record shows it as it arrived.
    handOffGuard.emplace([this](publishing::UploadHandOff& h) {
        QStringList names = setup->ListeSonsAUploader[0]->lines();
        handOffs.push_back({h, PbTFlux.IdEmission, PbTFlux.FTPServeur, PbTFlux.FTPDossier, names});
        h.feedSent = answerSent;
    });
    // Drops what the set-up itself logged, so that logLines() starts with the test's own lines.
    clearLog();
}

// The hook holds a pointer to this fixture and must be gone before the fixture is.
void PipelineTest::TearDown() {
    handOffGuard.reset();
}

void PipelineTest::putShow(const ShowRow& row) {
    // Cleared first because the buffer is shared: a field not set below would otherwise keep the
    // value of the last record read or written.
    db::TBtrBuf043& b = db::PbTBtrBuf043;
    b.clear();
    b.setText(S::Id, row.id);
    b.setText(S::Libelle, row.title);
    b.setText(S::Publier, row.publish);
    b.setText(S::FormatFichierSon, row.pattern);
    b.setText(S::FTPServeur, row.ftpServer);
    b.setText(S::FTPDossier, row.ftpFolder);
    // The built-in HTML page, not a template of the station's.
    b.setText(S::FluxStandard, u"O"_s);
    b.setText(S::DateAPublier, row.date);
    b.setText(S::HeureAPublier, row.time);
    ASSERT_NO_FATAL_FAILURE(insert(43));
    // The image is a record of its own in file 45, tied to the show by its code; a row without an
    // image gets no such record.
    if (!row.image.isEmpty()) {
        db::TBtrBuf045& i = db::PbTBtrBuf045;
        i.clear();
        i.setText(db::TBtrBuf045::IdEmission, row.id);
        i.setText(db::TBtrBuf045::FichierLocal, row.image);
        i.setText(db::TBtrBuf045::Publier, u"O"_s);
        ASSERT_NO_FATAL_FAILURE(insert(45));
    }
}

// The stamp is older than the fixed clock, so a test can see whether a publication replaced it.
void PipelineTest::putStampedShow() {
    ShowRow show;
    show.date = u"20250101"_s;
    show.time = u"101500"_s;
    ASSERT_NO_FATAL_FAILURE(putShow(show));
}

// The show and song codes are written without a check that such records exist, which lets a test
// put an episode of a missing show. The description is built from the code, "Description de
// ART00001", so it tells the episodes apart.
void PipelineTest::putEpisode(const EpisodeRow& row) {
    db::TBtrBuf044& b = db::PbTBtrBuf044;
    b.clear();
    b.setText(A::Id, row.id);
    b.setText(A::IdEmission, row.show);
    b.setText(A::Ordre, row.order);
    b.setText(A::IdMorceau, row.song);
    b.setText(A::Libelle, row.title);
    b.setText(A::Publier, row.publish);
    b.setText(A::Publication, row.mode);
    b.setText(A::DateAPublier, row.date);
    b.setText(A::HeureAPublier, row.time);
    b.setText(A::FichierLocal, row.localSound);
    b.setText(A::FluxSpecifique, row.itemTemplate);
    b.setText(A::Description, u"Description de "_s + row.id);
    ASSERT_NO_FATAL_FAILURE(insert(44));
}

// Only the category's code goes into the song; its label is in the record that putCategory()
// writes.
void PipelineTest::putSong(const QString& code, const QString& title, const QString& category) {
    db::TBtrBuf022& b = db::PbTBtrBuf022;
    b.clear();
    b.setText(db::TBtrBuf022::Code, code);
    b.setText(db::TBtrBuf022::Titre, title);
    b.setText(db::TBtrBuf022::CodeCategorie, category);
    ASSERT_NO_FATAL_FAILURE(insert(22));
}

void PipelineTest::putCategory(const QString& code, const QString& label) {
    db::TBtrBuf021& b = db::PbTBtrBuf021;
    b.clear();
    b.setText(db::TBtrBuf021::Type, u"CATEG"_s);
    b.setText(db::TBtrBuf021::Code, code);
    b.setText(db::TBtrBuf021::Libelle, label);
    ASSERT_NO_FATAL_FAILURE(insert(21));
}

// At most the first 4000 bytes, so a change beyond them goes unseen. A missing record gives an
// empty array, and two missing records therefore compare as equal.
QByteArray PipelineTest::image(int16_t file, const QString& code) {
    if (db::getEqualKey0(0, 1, file, code, u"Test:Read"_s) != st::Success) {
        return {};
    }
    return db::recordImage(file).left(4000);
}

void PipelineTest::updateField(int16_t file, const QString& code, const db::Field& f,
                               const QString& value) {
    // This read is needed twice over: it loads the other fields, which the update writes back as
    // they were, and it makes the record the current one, on which a Btrieve Update works.
    ASSERT_EQ(db::getEqualKey0(0, 1, file, code, u"Test:Read"_s), st::Success);
    // Meant for files 43 and 44 only: any other number would change the buffer of 44.
    db::RecordBuffer& b =
        file == 43 ? static_cast<db::RecordBuffer&>(db::PbTBtrBuf043) : db::PbTBtrBuf044;
    b.setText(f, value);
    QString key = code;
    db::BTRieve(0, op::Update, key, 0, file, 1, u"Test:Update"_s);
    ASSERT_EQ(db::PbIBtrStatus, st::Success);
}

// Handles files 43 and 44 like updateField(). A missing record gives "<missing>", which cannot be
// mistaken for a blank field.
QString PipelineTest::field(int16_t file, const QString& code, const db::Field& f) {
    if (db::getEqualKey0(0, 1, file, code, u"Test:Read"_s) != st::Success) {
        return u"<missing>"_s;
    }
    return file == 43 ? db::PbTBtrBuf043.text(f) : db::PbTBtrBuf044.text(f);
}

// The request takes its time from the clock at the moment of this call, so a test that moves the
// clock must do so before it.
publishing::PublicationRequest PipelineTest::trackRequest(const QString& song,
                                                          const QString& sound) {
    return {.form = publishing::PublicationRequest::Form::Track,
            .NoZone = 0,
            .time = common::DateVb::now(),
            .songCode = song,
            .trackSound = sound,
            .showCode = {},
            .episodeCode = {}};
}

// With an empty `episode` the show code makes the choice; otherwise the episode code does,
// whatever show it belongs to.
publishing::PublicationRequest PipelineTest::showRequest(const QString& show,
                                                         const QString& episode) {
    return {.form = publishing::PublicationRequest::Form::ShowEpisode,
            .NoZone = 0,
            .time = common::DateVb::now(),
            .songCode = {},
            .trackSound = {},
            .showCode = show,
            .episodeCode = episode};
}

void PipelineTest::publish(const publishing::PublicationRequest& request) {
    publishing::publishEpisode(request);
}

void PipelineTest::setOption(int index, bool ticked) {
    setup->CheckRadioEnvoi[static_cast<size_t>(index)]->setValue(ticked ? 1 : 0);
}

void PipelineTest::setFormat(const QString& format) {
    setup->ComboPodcastSonFormat->setCurrentIndex(setup->ComboPodcastSonFormat->findText(format));
    ASSERT_EQ(setup->ComboPodcastSonFormat->Text(), format);
}

void PipelineTest::useConverter(const QString& program) {
    // The program looks for "CoreConverter.exe" in the folder the registry names.
    const QString folder = site.root() + u"/converter-"_s + QString::number(qHash(program));
    // The folder's name comes from a hash of the program's path, so the usual converter and a
    // slowed one get separate links within one test, and the registry value names the one set
    // last.
    QDir().mkpath(folder);
    const QString link = folder + u"/CoreConverter.exe"_s;
    // QFile::link() fails when the link is already there, as on a second call with the same
    // program.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(QFileInfo(program).absoluteFilePath(), link));
    ASSERT_EQ(Lib_Main::SetRegValue(Lib_Main::HKEY_LOCAL_MACHINE,
                                    kAppPaths + u"CoreConverter.exe"_s, u"Path"_s,
                                    platform::win::fromNativePath(folder), 1),
              0);
}

// Returns a script for useConverter() that waits before it runs the real converter: 1500
// milliseconds become "sleep 1.5". Because of exec the converter takes over the script's process,
// so whoever waits for or stops that process deals with the converter itself, and "$@" passes the
// arguments on unchanged.
QString PipelineTest::slowedStandIn(int milliseconds) {
    const QString script = site.root() + u"/slowed-converter.sh"_s;
    QFile f(script);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\nsleep " + QByteArray::number(milliseconds / 1000.0) + "\nexec '" +
            QByteArray(FEEDMILL_CORE_CONVERTER) + "' \"$@\"\n");
    // Closed before use, so the text is fully written and the system does not refuse to run a file
    // still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

// Has ffmpeg make a 440 Hz stereo tone of the given length at 48 kHz, then turns it into the
// wanted file with makeS48(). The same tone.wav serves each call, which is why -y is given to
// overwrite it.
void PipelineTest::makeSuiteSound(const QString& windowsPath, double seconds) {
    const QString wav = site.root() + u"/tone.wav"_s;
    const testsupport::ToolRun r = testsupport::runToolApart(
        u"ffmpeg"_s, {u"-nostdin"_s, u"-y"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s,
                      u"-i"_s, u"sine=frequency=440:sample_rate=48000:duration=%1"_s.arg(seconds),
                      u"-ac"_s, u"2"_s, u"-c:a"_s, u"pcm_s16le"_s, wav});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QDir().mkpath(QFileInfo(native(windowsPath)).absolutePath());
    testsupport::makeS48(wav, native(windowsPath));
}

// Collects the lines already in log files, then those still in the log lists. The files are read
// in the order the folder gives them, so lines from different files are not sorted by time.
QStringList PipelineTest::logLines() const {
    QStringList lines;
    QDirIterator it(native(Lib_Public::PbSDossierLog), {u"*.Log"_s}, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) {
            for (const QString& l : QString::fromLatin1(f.readAll()).split(u"\r\n"_s)) {
                if (!l.isEmpty()) {
                    lines << testsupport::logColumnsAndText(l);
                }
            }
        }
    }
    for (const QString& l : testsupport::logListLines()) {
        lines << testsupport::logColumnsAndText(l);
    }
    return lines;
}

// logLines() has taken off the front of each line; "x :" puts something in its place, so that
// logText() finds the text where it looks for it.
QStringList PipelineTest::logTexts() const {
    QStringList texts;
    for (const QString& l : logLines()) {
        texts << testsupport::logText(u"x :"_s + l);
    }
    return texts;
}

// Empties both places logLines() reads from, and the list of incidents as well.
void PipelineTest::clearLog() const {
    QDir logs(native(Lib_Public::PbSDossierLog));
    for (const QString& f : logs.entryList({u"*.Log"_s}, QDir::Files)) {
        logs.remove(f);
    }
    common::logControls().ListeLog.clear();
    common::logControls().ListeLogTemp.clear();
    common::logControls().ListeIncidents.Clear();
}

// A folder at that path counts as there too.
bool PipelineTest::fileThere(const QString& windowsPath) const {
    return QFileInfo::exists(native(windowsPath));
}

} // namespace pipelinetest

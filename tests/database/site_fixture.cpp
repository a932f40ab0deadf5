/*
 * Gives the database tests a prepared site: reset globals, existing drives, and scripted answers
 * in place of message boxes and dialogs. Tests queue answers before running program code and
 * afterwards inspect the recorded requests, the count of immediate ends and the log. The other
 * helpers build Btrieve files with a matching catalogue, insert records and count them. Each of
 * these names its file by path and keeps nothing open between calls. A derived fixture that
 * overrides SetUp has to call this one first.
 */
#include "site_fixture.h"

#include <QDir>
#include <QtGlobal>

#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/lib_public_settings.h"
#include "common/log_lists.h"
#include "common/program_end.h"
#include "database/frm_select_base.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "database/lib_site.h"
#include "database/lib_sons.h"
#include "log_capture.h"
#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/file_spec.h"
#include "platform/win/ansi.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;

namespace sitetest {
namespace {

// Btrieve takes the file name from the key buffer, where the trailing blank marks its end.
QByteArray pathKey(const QString& path) {
    return platform::win::toAnsi(path + u" "_s);
}

// The position block is meaningful only when ok is true, and whoever receives it has to pass it to
// closeFile.
struct Ouvert {
    platform::btrieve::PositionBlock bloc{};
    bool ok = false;
};

Ouvert openFile(const QString& path, int32_t lng) {
    Ouvert o;
    QByteArray recordData(lng, '\0');
    int32_t length = lng;
    QByteArray key = pathKey(path);
    o.ok = BTRCALL(platform::btrieve::op::Open, o.bloc, recordData, length, key, 255, 0) == 0;
    return o;
}

// The position block alone identifies the file, so the other buffers stay empty. The status is
// dropped, and a failed close goes unreported.
void closeFile(platform::btrieve::PositionBlock& bloc) {
    QByteArray recordData;
    int32_t length = 0;
    QByteArray key;
    static_cast<void>(BTRCALL(platform::btrieve::op::Close, bloc, recordData, length, key, 0, 0));
}

// What the database tests expect of the program besides its state at start.
void resetState() {
    Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
    // Where an immediate end writes the log lines of the test.
    Lib_Public::PbSDossierLog = u"C:\\Tarvik\\Logs\\"_s;
    // Puts every slot on station 1; a test that needs another station changes it after SetUp.
    Lib_Public::PbLNoStation.fill(1);
}

} // namespace

void DatabaseSiteTest::SetUp() {
    resetState();
    // The drives the fixtures use exist, as on a workstation of the suite.
    for (const char* drive : {"/drives/d", "/drives/e"}) {
        QDir().mkpath(site.root() + QLatin1String(drive));
    }
    // Each box is recorded, then answered from the front of the queue; once the queue is empty the
    // answer is OK. With two answers queued, a third box therefore gets vbOK instead of blocking
    // the test.
    seams.set(&platform::win::setMsgBoxAnswerer,
              [this](const platform::win::MsgBoxRequest& request) {
                  msgBoxes.push_back(request);
                  if (msgBoxAnswers.empty()) {
                      return platform::win::mb::vbOK;
                  }
                  const int32_t answer = msgBoxAnswers.front();
                  msgBoxAnswers.erase(msgBoxAnswers.begin());
                  return answer;
              });
    // Works like the message boxes, except that an empty queue returns no folder. A test can also
    // queue an empty optional to place that answer between two folders.
    seams.set(&platform::win::setFileDialogAnswerer,
              [this](const platform::win::FileDialogRequest& request) -> std::optional<QString> {
                  folderRequests.push_back(request);
                  if (folderAnswers.empty()) {
                      return std::nullopt;
                  }
                  const std::optional<QString> answer = folderAnswers.front();
                  folderAnswers.erase(folderAnswers.begin());
                  return answer;
              });
    // No test is expected to reach this chooser, so opening it marks the running test as failed
    // without stopping it.
    seams.set(&FrmSelectBase::setAnswererForTests,
              [](FrmSelectBase&) { ADD_FAILURE() << "unexpected base chooser"; });
    seams.set(&Lib_Public::setEndProgramNowForTests, [this] { ++immediateEnds; });
}

QStringList DatabaseSiteTest::logLines() const {
    QStringList lines;
    for (const QString& l : testsupport::logListLines()) {
        lines << testsupport::logColumnsAndText(l);
    }
    return lines;
}

// Compares whole lines, so the text must be complete. A negative column stands for a blank first
// column; column 3 with text "abc" looks for "3: : :abc".
bool DatabaseSiteTest::logContains(const QString& text, int16_t column) const {
    const QString columns = column < 0 ? u" : : :"_s : u"%1: : :"_s.arg(column);
    return logLines().contains(columns + text);
}

QStringList DatabaseSiteTest::logLinesStartingWith(const QString& debut) const {
    QStringList result;
    for (const QString& l : logLines()) {
        // The text may begin anywhere in the line, because the columns come before it. What is
        // returned runs from the first match to the end, so the columns are cut off.
        const qsizetype at = l.indexOf(debut);
        if (at >= 0) {
            result << l.mid(at);
        }
    }
    return result;
}

void DatabaseSiteTest::createBaseFile(const QString& path, int32_t recordLength,
                                      int16_t keyLength) {
    // One key segment at position 1, counted from one, with flags 2. Together with the 1024-byte
    // page and the single key it must agree with the catalogue entries written by buildBase.
    const platform::btrieve::SegmentSpec key0Segments[] = {{1, keyLength, 2}};
    QByteArray buffer = platform::btrieve::makeCreateBuffer(static_cast<int16_t>(recordLength),
                                                            1024, 1, key0Segments, 0);
    platform::btrieve::PositionBlock bloc{};
    int32_t length = platform::btrieve::kCreateBufferSize;
    QByteArray key = pathKey(path);
    // A failed assertion leaves only this function; buildBase carries on with its next file.
    ASSERT_EQ(BTRCALL(platform::btrieve::op::Create, bloc, buffer, length, key,
                      static_cast<int16_t>(key.size()), 0),
              0)
        << path.toStdString();
}

// Returns -1 when the file cannot be opened, otherwise the status of the insert, where 0 means
// success.
int16_t DatabaseSiteTest::insertRecord(const QString& path, int32_t recordLength,
                                       const QByteArray& key) {
    Ouvert o = openFile(path, recordLength);
    if (!o.ok) {
        return -1;
    }
    // Blanks fill the record and the key goes at its start, where createBaseFile puts key 0. The
    // key must not be longer than the record, or the buffer would outgrow recordLength.
    QByteArray recordData(recordLength, ' ');
    recordData.replace(0, key.size(), key);
    int32_t length = recordLength;
    QByteArray tampon = key;
    const int16_t status = BTRCALL(platform::btrieve::op::Insert, o.bloc, recordData, length,
                                   tampon, static_cast<int16_t>(tampon.size()), 0);
    closeFile(o.bloc);
    return status;
}

// Describes nine files in ZB_BTR.ini and creates them on disk, except those in absents: they keep
// their catalogue section, which gives a file that is declared but missing. Both folders must end
// in a backslash, since names are appended directly.
void DatabaseSiteTest::buildBase(const QString& dossierConfig, const QString& dossierData,
                                 const std::vector<int16_t>& absents) {
    std::vector<Section> sections;
    for (const int16_t f : {0, 20, 21, 22, 24, 26, 27, 28, 29}) {
        const QString number = QString::number(f).rightJustified(3, u'0');
        const bool parStation = f != 0;
        sections.push_back({u"FIC_Vedi"_s + number,
                            {{u"Libelle"_s, u"Fichier "_s + number},
                             {u"Fichier"_s, u"VEDI"_s + number},
                             {u"Dossier"_s, parStation ? u"O"_s : u"N"_s},
                             {u"Compression"_s, u"N"_s},
                             {u"Lng_Enregistrement"_s, u"0100"_s},
                             {u"Lng_Page"_s, u"1024"_s},
                             {u"Nb_Cle"_s, u"1"_s},
                             {u"CLE_00"_s, u"POS:0001 LNG:0008 FLG:0002"_s}}});
        if (std::find(absents.begin(), absents.end(), f) == absents.end()) {
            // For a file kept per station, the letter A replaces the leading digit: 20 is
            // catalogued as VEDI020 but created as VEDIA20.bt6. File 0 keeps its name, VEDI000.
            const QString name = parStation ? u"VEDIA"_s + number.mid(1) : u"VEDI"_s + number;
            QDir().mkpath(site.native(dossierData));
            // The sizes come from the default arguments, while the catalogue above states 100-byte
            // records and an 8-byte key; change them together.
            createBaseFile(dossierData + name + u".bt6"_s);
        }
    }
    site.writeFile(dossierConfig + u"ZB_BTR.ini"_s, ini(sections));
}

// Walks the file along key 0 and returns -1 if it cannot be opened, so an empty file, which gives
// 0, stays distinguishable. Any nonzero status ends the walk.
int DatabaseSiteTest::countRecords(const QString& path, int32_t recordLength) {
    Ouvert o = openFile(path, recordLength);
    if (!o.ok) {
        return -1;
    }
    int count = 0;
    QByteArray recordData(recordLength, '\0');
    int32_t length = recordLength;
    QByteArray key(255, '\0');
    int16_t status =
        BTRCALL(platform::btrieve::op::GetFirst, o.bloc, recordData, length, key, 255, 0);
    while (status == 0) {
        ++count;
        // The engine writes the length it delivered into this variable, so it is set back to the
        // full buffer size before each read.
        length = recordLength;
        status = BTRCALL(platform::btrieve::op::GetNext, o.bloc, recordData, length, key, 255, 0);
    }
    closeFile(o.bloc);
    return count;
}

} // namespace sitetest

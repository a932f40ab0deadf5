/*
 * Sets up the Btrieve call layer for a test and gives it short ways to create, fill and call a
 * file. SetUp replaces message boxes, waits and the end of the program with recorders, then marks
 * file 44 as wanted, which is enough for tests on a scripted engine. Tests that need a real file
 * call createAndOpen first; insertCode and call then work through the layer's global tables and
 * call block.
 */
#include "btrieve_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/program_end.h"
#include "database/btr_creation.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_erreurs.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "platform/win/ansi.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;
namespace btr = Lib_Data_BTRieve;

namespace testsupport {

void BtrieveTest::SetUp() {
    // Each box is recorded before it is answered. Answers are used in order, one per box, so a
    // test must queue them in the order the boxes appear.
    seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
        boxes.push_back(r);
        if (answers.empty()) {
            return platform::win::mb::vbIgnore;
        }
        const int32_t a = answers.front();
        answers.pop_front();
        return a;
    });
    seams.set(&btr::setSleeperForTests, [this](int ms) { waits.push_back(ms); });
    seams.set(&Lib_Public::setEndProgramNowForTests, [this] { ++programEnds; });
    wantFile(44);
}

// Writes only the layer's tables and touches no file, so the file counts as open even if nothing
// was created. File 44 gets the label Vedi044.
void BtrieveTest::wantFile(int16_t fileNo, int16_t dataLength) {
    btr::PbIBtrFichierDemande[0][fileNo][1] = -1;
    btr::PbBBtrFichierOuvert[0][fileNo][1] = true;
    btr::PbSBtrLibelleFichier[0][fileNo] = u"Vedi%1"_s.arg(fileNo, 3, 10, QChar(u'0'));
    btr::PbIBtrLngEnregistrement[fileNo] = dataLength;
}

void BtrieveTest::createAndOpen(int16_t fileNo) {
    const QString folder = u"C:\\Tarvik\\Data\\"_s;
    QDir().mkpath(site.native(folder));
    const QString path = folder + u"VediA%1.bt6 "_s.arg(fileNo, 2, 10, QChar(u'0'));
    // Each call starts from an empty file: the engine never replaces one that exists.
    const QString native = site.native(path.trimmed());
    // The two companion files go as well, so that nothing of an earlier file stays beside the new
    // one.
    for (const QString& stale : {native, native + u"-wal"_s, native + u"-shm"_s}) {
        QFile::remove(stale);
    }

    // The podcast files' shape: record 4000, page 4096, key 0 the code, key 1 a title.
    QByteArray spec = btr::createBuffer(
        {.Fichier = u"VEDI%1"_s.arg(fileNo, 3, 10, QChar(u'0')),
         .Dossier = u"O"_s,
         .Lng_Enregistrement = u"4000"_s,
         .Lng_Page = u"4096"_s,
         .Nb_Cle = u"2"_s,
         .Cle = {u"POS:0001 LNG:0008 FLG:0002"_s, u"POS:0009 LNG:0060 FLG:0003"_s}});
    platform::btrieve::PositionBlock createBlock{};
    createBlock.fill(std::byte{' '});
    int32_t specLength = platform::btrieve::kCreateBufferSize;
    QByteArray pathKey = platform::win::toAnsi(path);
    ASSERT_EQ(BTRCALL(platform::btrieve::op::Create, createBlock, spec, specLength, pathKey,
                      static_cast<int16_t>(pathKey.size()), 0),
              0);

    auto& block = btr::PbSBtrBlocPosition[0][fileNo][1];
    block.fill(std::byte{' '});
    int32_t length = 4000;
    // The path is built again so that Open gets it whole, whatever Create left in the key buffer.
    pathKey = platform::win::toAnsi(path);
    ASSERT_EQ(BTRCALL(platform::btrieve::op::Open, block, btr::recordImage(fileNo), length, pathKey,
                      255, 0),
              0);
    // The table takes the length as Open left it, not the 4000 passed in.
    wantFile(fileNo, static_cast<int16_t>(length));
}

void BtrieveTest::insertCode(int16_t fileNo, const QString& code) {
    // The code is padded or cut to exactly eight characters, so the image keeps its size. The rest
    // of the record is blank, and so is key 1 of each record inserted this way.
    QByteArray& image = btr::recordImage(fileNo);
    image.fill(' ');
    image.replace(0, 8, platform::win::toAnsi(code.leftJustified(8, u' ', true)));
    ASSERT_EQ(call(platform::btrieve::op::Insert, fileNo, code), 0) << code.toStdString();
}

// Fills the call block first and then passes its own globals, always with key number 0. The key is
// taken by value, so the caller's string does not change; what the layer leaves behind is read
// from the globals.
int16_t BtrieveTest::call(int16_t operation, int16_t fileNo, QString key, int32_t station,
                          const QString& source) {
    btr::PbIBtrOperation = operation;
    btr::PbIBtrNoCle = 0;
    btr::PbIBtrNoFichier = fileNo;
    btr::PbSBtrCle = key;
    btr::BTRieve(0, btr::PbIBtrOperation, btr::PbSBtrCle, btr::PbIBtrNoCle, btr::PbIBtrNoFichier,
                 station, source);
    return btr::PbIBtrStatus;
}

} // namespace testsupport

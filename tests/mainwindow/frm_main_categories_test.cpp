/*
 * Runs the program's category read against a real code table filled by the tests and checks the
 * lists it leaves in the main window. The fixture creates the table file, fills in by hand the
 * globals that describe it as open for base 0, and collects message-box prompts. Each test inserts
 * its records through the one shared record buffer, calls InitGeneralCategories(0), then compares
 * the lists. The last test writes into that buffer directly and asks only for the active mark, so
 * it needs no table.
 */
#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include "catalogue_files.h"
#include "common/lib_public_globals.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_buffers_catalogue.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "mainwindow/frm_main.h"
#include "platform/win/msgbox.h"
#include "scripted_engine.h"
#include "seam_guard.h"
#include "sound/lib_public_son.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace btr = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

namespace {

// Index of the code table in the btr arrays. The file creation, the open flag, the record length
// and the inserts must agree on it.
constexpr int16_t kCodes = 21;

struct Code {
    QString type;
    QString code;
    QString label;
    QChar marked; // character 622 of the data
};

class CategoriesTest : public testsupport::TestSiteFixture {
protected:
    testsupport::SeamGuards seams;

    void SetUp() override {
        // Answers each box at once, so a reported error cannot block the run, and keeps the prompt
        // so that a test can count the reports.
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            boxes << r.prompt;
            return platform::win::mb::vbIgnore;
        });
        main = Frm_Main::instance();
        // A code table made from the catalogue, open for base 0 as the start-up leaves it.
        btr::InitGeneralData();
        const QString dossier = u"C:\\TK_Data\\"_s;
        QDir().mkpath(site.native(dossier));
        // The position block filled here is the one the later inserts work through, so the file
        // must be created before the entries below describe it as open.
        ASSERT_EQ(testsupport::createCatalogueFile(kCodes, dossier,
                                                   btr::PbSBtrBlocPosition[0][kCodes][1]),
                  st::Success);
        btr::PbIBtrFichierDemande[0][kCodes][1] = -1;
        btr::PbBBtrFichierOuvert[0][kCodes][1] = true;
        btr::PbSBtrLibelleFichier[0][kCodes] = u"Vedi021"_s;
        btr::PbIBtrLngEnregistrement[kCodes] = btr::TBtrBuf021::kImageLength;
        Lib_Public::PbLNoStation[0] = 1;
    }

    static void insert(const std::vector<Code>& codes) {
        for (const Code& c : codes) {
            btr::TBtrBuf021& b = btr::PbTBtrBuf021;
            // The buffer is shared and still holds the previous record, so it is blanked before
            // the fields are set.
            b.image().fill(' ');
            b.setText(btr::TBtrBuf021::Type, c.type);
            b.setText(btr::TBtrBuf021::Code, c.code);
            b.setText(btr::TBtrBuf021::Libelle, c.label);
            // The characters on both sides of the mark say "active": only the mark may count.
            QString data(940, u' ');
            // Character 622 is index 621. With "N" there and "O" at 620 and 622, a read that is
            // one character off would find the category active.
            data[620] = u'O';
            data[621] = c.marked;
            data[622] = u'O';
            b.setText(btr::TBtrBuf021::Donnees, data);
            QString key;
            btr::BTRieve(0, op::Insert, key, 0, kCodes, 1, u"Test:Insert"_s);
            ASSERT_EQ(btr::PbIBtrStatus, st::Success) << c.code.toStdString();
        }
    }

    // Other codes of the table, sorting before and after the categories.
    static std::vector<Code> otherCodes() {
        // CATEF and CATEH are the direct neighbours of CATEG, so a read that starts one type early
        // or stops one type late shows up in the lists.
        return {{u"CAMPA"_s, u"00001"_s, u"Zénith"_s, u'O'},
                {u"CATEF"_s, u"00002"_s, u"Zouk"_s, u'O'},
                {u"CATEH"_s, u"00003"_s, u"Alto"_s, u'N'},
                {u"VOIX "_s, u"00004"_s, u"Basse"_s, u' '}};
    }

    Frm_Main* main = nullptr;
    QStringList boxes;
};

TEST_F(CategoriesTest, CategoriesInLabelOrderWithTheInactiveCodes) {
    std::vector<Code> codes = otherCodes();
    // The labels mix case, accents and outer blanks, and the marks cover both cases of O and Y
    // besides N and a blank.
    const std::vector<Code> categories = {
        {u"CATEG"_s, u"00001"_s, u"Chanson française   "_s, u'O'},
        {u"CATEG"_s, u"00003"_s, u"jazz manouche"_s, u'o'},
        {u"CATEG"_s, u"00004"_s, u"Rock"_s, u'N'},
        {u"CATEG"_s, u"00005"_s, u"Variétés"_s, u' '},
        {u"CATEG"_s, u"00006"_s, u"ZOUK"_s, u'y'},
        {u"CATEG"_s, u"00008"_s, u"  Reggae"_s, u'Y'},
    };
    codes.insert(codes.end(), categories.begin(), categories.end());
    insert(codes);
    // Lists from an earlier read are emptied first.
    main->ListeCategorie[0] = QStringList{u"00009Ancienne"_s};
    main->ListeCategorieInactive[0] = QStringList{u"00009"_s};
    main->ListeTriee = QStringList{u"reste"_s};

    main->InitGeneralCategories(0);

    // Each entry is the five-character code followed by the trimmed label. Reggae comes first
    // because its stored label begins with blanks, although the entry shows none.
    EXPECT_EQ(main->ListeCategorie[0],
              (QStringList{u"00008Reggae"_s, u"00001Chanson française"_s, u"00003jazz manouche"_s,
                           u"00004Rock"_s, u"00005Variétés"_s, u"00006ZOUK"_s}));
    EXPECT_EQ(main->ListeCategorieInactive[0], (QStringList{u"00004"_s, u"00005"_s}));
    // The leftover "reste" must not survive in the sorted list once the read is over.
    EXPECT_TRUE(main->ListeTriee.isEmpty());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(CategoriesTest, ABaseWithoutCategoriesGivesEmptyLists) {
    insert(otherCodes());
    main->ListeCategorie[0] = QStringList{u"00009Ancienne"_s};
    main->ListeCategorieInactive[0] = QStringList{u"00009"_s};
    main->InitGeneralCategories(0);
    EXPECT_TRUE(main->ListeCategorie[0].isEmpty());
    EXPECT_TRUE(main->ListeCategorieInactive[0].isEmpty());
}

TEST_F(CategoriesTest, AFailedReadIsReportedAndAddsNothing) {
    insert({{u"CATEG"_s, u"00001"_s, u"Blues"_s, u'N'},
            {u"CATEG"_s, u"00002"_s, u"Country"_s, u'O'},
            {u"CATEG"_s, u"00003"_s, u"Disco"_s, u'N'}});
    // The first get next fails: the buffer still holds the first category.
    testsupport::ForcingEngine engine;
    // Limits the failure to one call. An empty result for the other calls leaves them to run as
    // usual.
    bool forced = false;
    engine.force = [&](const testsupport::EngineCall& call) -> std::optional<int16_t> {
        if (call.operation == op::GetNext && !forced) {
            forced = true;
            return st::IoError;
        }
        return std::nullopt;
    };
    engine.install();
    main->InitGeneralCategories(0);
    EXPECT_TRUE(forced);
    // Blues stands once: taking the buffer again after the failed read would list 00001 twice. The
    // two categories after the failure are still read.
    EXPECT_EQ(main->ListeCategorie[0],
              (QStringList{u"00001Blues"_s, u"00002Country"_s, u"00003Disco"_s}));
    EXPECT_EQ(main->ListeCategorieInactive[0], (QStringList{u"00001"_s, u"00003"_s}));
    EXPECT_EQ(boxes.size(), 1);
}

TEST(CategorieActive, OnlyTheMarkOAndYInEitherCaseMakeACategoryActive) {
    const struct {
        QChar marked;
        bool active;
    } kCases[] = {{u'O', true},  {u'o', true},  {u'Y', true},     {u'y', true},
                  {u'N', false}, {u' ', false}, {u'1', false},    {u'0', false},
                  {u'Ö', false}, {u'n', false}, {QChar(0), false}};
    // The function under test takes no argument and judges whatever this shared buffer holds.
    btr::TBtrBuf021& b = btr::PbTBtrBuf021;
    for (const auto& c : kCases) {
        SCOPED_TRACE(QString(c.marked).toStdString());
        // "O" everywhere else means that a look at a wrong position answers true and fails the
        // inactive cases.
        QString data(940, u'O');
        data[621] = c.marked;
        b.setText(btr::TBtrBuf021::Donnees, data);
        EXPECT_EQ(Lib_Public::EstCeQueLaCategorieEstActive(), c.active);
    }
    // The buffer outlives the test, so it is not left with the last case's data.
    b.clear();
}

} // namespace

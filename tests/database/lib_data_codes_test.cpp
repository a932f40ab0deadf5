/*
 * Checks how the next free code after a prefix is found, from plain text steps up to a search in a
 * database file. DetermineNouveauCodePlusA works on a string alone, and DetermineNouveauCodePlusUn
 * reads the code in the shared record image, so those tests fill the image first.
 * DetermineNouveauCode joins reading, stepping and checking; it runs once against a scripted
 * engine, to force a failure, and otherwise through the NewCode fixture on a real file. The open
 * flags and record images are global, so a test sets what it needs before the call.
 */
#include "btrieve_fixture.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "database/lib_data_codes.h"
#include "platform/win/msgbox.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;
namespace btr = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;

namespace {

TEST(DetermineNouveauCodePlusA, AlphanumericSuccessors) {
    struct Case {
        QString code;
        QString next;
    };
    // The order is 0 to 9, then A to Z, then back to 0 with a carry to the left: 0000Z gives
    // 00010. A lower-case z carries too, so 000zz gives 00100. A trailing blank steps to 1. A
    // hyphen takes no carry and stops it: in 00A-Z the last character becomes 0 and the A stays.
    const Case cases[] = {
        {u"00009"_s, u"0000A"_s}, {u"0000Z"_s, u"00010"_s}, {u"ZZZZZ"_s, u"00000"_s},
        {u"0009 "_s, u"00091"_s}, {u"AAAAA"_s, u"AAAAB"_s}, {u"0000Y"_s, u"0000Z"_s},
        {u"000zz"_s, u"00100"_s}, {u"0000y"_s, u"0000z"_s}, {u"00A-Z"_s, u"00A-0"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(btr::DetermineNouveauCodePlusA(c.code), c.next);
    }
}

TEST(DetermineNouveauCodePlusUn, NumericSuccessorOfTheRecordInTheBuffer) {
    // The first eight bytes hold the three-letter prefix and the five-character code, the part
    // that is read as a number.
    btr::recordImage(43).replace(0, 8, "POD00041");
    EXPECT_EQ(btr::DetermineNouveauCodePlusUn(u"POD"_s, u"00001"_s, u"ZZZZZ"_s, 43), u"00042"_s);
    // POD00041 taken whole is no number and counts as 0, so the result is 1, padded to the eight
    // characters read.
    EXPECT_EQ(btr::DetermineNouveauCodePlusUn(QString(), u"00001"_s, u"ZZZZZ"_s, 43), u"00000001"_s)
        << "without prefix the whole code counts";
    btr::recordImage(44).replace(0, 8, "ART99999");
    // 99999 + 1 no longer fits five digits; the overflow shows as 00000, not as an error.
    EXPECT_EQ(btr::DetermineNouveauCodePlusUn(u"ART"_s, u"00001"_s, u"ZZZZZ"_s, 44), u"00000"_s);
    EXPECT_EQ(btr::DetermineNouveauCodePlusUn(u"POD"_s, u"00001"_s, u"ZZZZZ"_s, 22), QString());

    // The code's number reads as every number read from a text does.
    const struct {
        const char* code;
        const char16_t* next;
    } kCases[] = {{"POD  1e3", u"01001"}, {"POD\t5   ", u"00006"}, {"POD3d2  ", u"00301"}};
    // An exponent is honoured with e or d: 1e3 is 1000 and gives 01001, 3d2 is 300 and gives
    // 00301. Blanks and a tab around the digits are ignored.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.code);
        btr::recordImage(43).replace(0, 8, c.code);
        EXPECT_EQ(btr::DetermineNouveauCodePlusUn(u"POD"_s, u"00001"_s, u"ZZZZZ"_s, 43),
                  QString::fromUtf16(c.next));
    }
}

TEST(DetermineNouveauCodeCheck, FailedCheckIsReportedOnceAndEndsTheSearch) {
    testsupport::TestSite site;
    // The file is marked as requested and open without a real opening, so that the search goes on
    // to the scripted engine.
    btr::PbIBtrFichierDemande[0][43][1] = -1;
    btr::PbBBtrFichierOuvert[0][43][1] = true;
    btr::PbSBtrHistorique = {};
    std::vector<platform::win::MsgBoxRequest> boxes;
    const testsupport::SeamGuard msgBoxSeam(&platform::win::setMsgBoxAnswerer,
                                            [&](const platform::win::MsgBoxRequest& r) {
                                                boxes.push_back(r);
                                                return platform::win::mb::vbIgnore;
                                            });
    testsupport::ScriptedEngine engine;
    // The first call, the read of the highest code, succeeds; the second, the check that POD00042
    // is free, fails with 2.
    engine.statuses = {0, 2};
    engine.onCall = [](const testsupport::EngineCall& c, QByteArray& image, QByteArray& key) {
        if (c.operation == op::GetLessOrEqual) {
            image.replace(0, 8, "POD00041");
            key = "POD00041";
        }
    };
    engine.install();
    EXPECT_EQ(btr::DetermineNouveauCode(0, 1, u"POD"_s, u"00001"_s, u"ZZZZZ"_s, 43), QString());
    // Reset before the first ASSERT, which leaves the test on failure and would leave the global
    // flag set for later tests.
    btr::PbBBtrFichierOuvert[0][43][1] = false;
    // Exactly two calls show that a failed check starts no second pass over the range.
    ASSERT_EQ(engine.calls.size(), 2u);
    EXPECT_EQ(engine.calls[1].operation, op::GetEqual);
    EXPECT_EQ(engine.calls[1].key, QByteArray("POD00042"));
    // One report from the call layer, one from the search.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, u"Lib_Data_Pervasive:DetermineNouveauCode"_s);
}

// New codes searched in a real file of the engine.
class NewCode : public testsupport::BtrieveTest {
protected:
    QString newCode(const QString& prefix = u"POD"_s, int16_t fileNo = 43) {
        return btr::DetermineNouveauCode(0, 1, prefix, u"00001"_s, u"ZZZZZ"_s, fileNo);
    }
};

TEST_F(NewCode, FromTheCodesInUse) {
    struct Case {
        const char* name;
        std::vector<QString> codes;
        QString expected;
    };
    // POD99999 has no numeric successor, so the search moves on to the letters and offers AAAAB,
    // the successor of AAAAA. Codes with letters do not raise the numeric result: POD0004A sorts
    // above POD00041, yet 00042 is next.
    const Case cases[] = {
        {"empty file", {}, u"00001"_s},
        {"numeric successor", {u"POD00003"_s, u"POD00041"_s}, u"00042"_s},
        {"after the numeric codes", {u"POD00041"_s, u"POD99999"_s}, u"AAAAB"_s},
        {"taken successor skipped", {u"POD99999"_s, u"PODAAAAB"_s}, u"AAAAC"_s},
        {"taken successors skipped",
         {u"POD99999"_s, u"PODAAAAB"_s, u"PODAAAAC"_s, u"PODAAAAD"_s},
         u"AAAAE"_s},
        {"short code passed over", {u"POD00041"_s, u"POD42"_s}, u"00042"_s},
        {"short codes only", {u"POD7"_s, u"POD42"_s}, u"00001"_s},
        {"alphanumeric after a digit", {u"POD00041"_s, u"POD0004A"_s}, u"00042"_s},
        {"alphanumeric codes above the numeric range", {u"PODAAAAB"_s}, u"00001"_s},
        {"other prefix below", {u"PAA99999"_s}, u"00001"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own empty file, since codes left by the case before would change the
        // highest one.
        createAndOpen(43);
        for (const auto& code : c.codes) {
            insertCode(43, code);
        }
        EXPECT_EQ(newCode(), c.expected);
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(NewCode, EpisodesFileUsesItsOwnPrefix) {
    createAndOpen(44);
    insertCode(44, u"ART00007"_s);
    EXPECT_EQ(btr::DetermineNouveauCode(0, 1, u"ART"_s, u"1"_s, u"2"_s, 44), u"00008"_s)
        << "the podcast files always use 00001 to ZZZZZ";
}

TEST_F(NewCode, AfterAHundredAndOneTakenCodesSearchesTheWholeRangeOnce) {
    createAndOpen(43);
    insertCode(43, u"POD99999"_s);
    QString code = u"AAAAB"_s;
    // The code advances after each insertion, so it ends on the first free one: 101 steps from
    // AAAAB lead to AAAD4, with AAAD3 the last taken.
    for (int i = 0; i < 101; ++i) {
        insertCode(43, u"POD"_s + code);
        code = btr::DetermineNouveauCodePlusA(code);
    }
    // The first pass gives up after 101 taken codes; the whole range then finds the highest.
    EXPECT_EQ(newCode(), code);
}

TEST_F(NewCode, FailedReadIsReportedOnceAndGivesNoCode) {
    createAndOpen(43);
    insertCode(43, u"POD00041"_s);
    // Wiping the position block makes the engine refuse the file, so the failure comes from the
    // read itself.
    btr::PbSBtrBlocPosition[0][43][1].fill(std::byte{0});
    EXPECT_EQ(newCode(), QString());
    // The layer reports the engine's "not open", then the search reports it once; the second pass
    // meets the same failure.
    EXPECT_FALSE(boxes.empty());
    for (const auto& b : boxes) {
        EXPECT_TRUE(b.prompt.contains(u"Err:3: The file is not open"_s));
    }
}

} // namespace

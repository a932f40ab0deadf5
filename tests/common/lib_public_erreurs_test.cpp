/*
 * Follows an error from the place it is raised to the log entry or message box it ends in.
 * ErrorScope catches or reports an error and fills the global error record, and GestionDesErreurs
 * turns that record into a framed entry in the log and a line in the incident list. GestErr is a
 * separate path that maps suite codes to message boxes. The tests set the record by hand or go
 * through a scope, then compare whole texts, so spacing and punctuation count.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/errors.h"
#include "common/lib_public_erreurs.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "log_fixture.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;
using testsupport::LogTest;

namespace {

// Fills the four globals that GestionDesErreurs reads, so a test can choose a number and a line
// without raising an error.
void setRecord(int32_t number, const QString& description, const QString& source, int32_t line) {
    Lib_Public::PbLErreurNumero = number;
    Lib_Public::PbSErreurDescription = description;
    Lib_Public::PbSErreurSource = source;
    Lib_Public::PbLErreurLigne = line;
}

// The three lines of a framed entry with the given prefix columns.
QStringList framed(const QString& columns, const QString& text) {
    // The frame is as long as the text alone, without the time and columns: a text of 20
    // characters gets 20 "=" signs after the same prefix.
    const QString prefix = u"14:03:07:042 :"_s + columns;
    const QString frame = prefix + QString(text.size(), u'=');
    return {frame, prefix + text, frame};
}

} // namespace

TEST_F(LogTest, ErrorEntryTexts) {
    // 48 letters, a point, a blank and 50 letters make exactly 100 characters, the longest
    // description kept as it is. One more turns the point into a blank, which leaves two blanks in
    // the expected text.
    const QString hundred = QString(48, u'a') + u". "_s + QString(50, u'b');
    const QString hundredOne = hundred + u'c';
    struct Case {
        const char* name;
        int32_t number;
        QString description;
        QString source;
        QString procedure;
        int16_t zone;
        QString columns;
        QString text;
    };
    // A number strictly inside the program band loses its base, so base + 1010 reads 1010 and the
    // source is added at the end. Both ends of the band are outside it: -2147221504 and, 65535
    // higher, -2147155969 stay whole. A procedure made of blanks drops the source part together
    // with the line number. Zone -1 leaves the columns blank.
    const Case cases[] = {
        {"file error", 53, u"File not found"_s, u"VBA"_s, u"Lib_Main:File_Copy"_s, -1, u" : : :"_s,
         u"Err:53 (File not found)  Source:Lib_Main:File_Copy:120"_s},
        {"raised by the program", Lib_Public::kProgramErrorBase + 1010, u"Dossier"_s, u"Lib_Site"_s,
         u"Lib_Site:Init"_s, -1, u" : : :"_s,
         u"Err:1010 (Dossier)  Source:Lib_Site:Init:120 (Source: Lib_Site)"_s},
        {"program band start keeps its number", Lib_Public::kProgramErrorBase, u"D"_s, u"S"_s,
         u"M:P"_s, -1, u" : : :"_s, u"Err:-2147221504 (D)  Source:M:P:120"_s},
        {"program band end keeps its number", Lib_Public::kProgramErrorBase + 0xFFFF, u"D"_s,
         u"S"_s, u"M:P"_s, -1, u" : : :"_s, u"Err:-2147155969 (D)  Source:M:P:120"_s},
        {"100 characters kept",
         5,
         hundred,
         {},
         u"M:P"_s,
         -1,
         u" : : :"_s,
         u"Err:5 ("_s + hundred + u")  Source:M:P:120"_s},
        {"101 characters split",
         5,
         hundredOne,
         {},
         u"M:P"_s,
         -1,
         u" : : :"_s,
         u"Err:5 ("_s + QString(48, u'a') + u"  "_s + QString(50, u'b') + u"c)  Source:M:P:120"_s},
        {"no procedure, no source part",
         53,
         u"File not found"_s,
         {},
         u"  "_s,
         -1,
         u" : : :"_s,
         u"Err:53 (File not found)"_s},
        {"a base index reads as the count of bases",
         6,
         u"Overflow"_s,
         {},
         u"M:P"_s,
         3,
         u"0: : :"_s,
         u"Err:6 (Overflow)  Source:M:P:120"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLog();
        setRecord(c.number, c.description, c.source, 120);
        Lib_Public::GestionDesErreurs(c.zone, c.procedure);
        // The text line, an incident, wrote the list; the closing frame waits for the next batch.
        EXPECT_EQ(loggedLines().mid(loggedLines().size() - 2), framed(c.columns, c.text).mid(0, 2));
        // The third line of the frame is still in the list here, which is why the comparison of
        // the file covers only the first two.
        EXPECT_EQ(common::logControls().ListeLog, framed(c.columns, c.text).mid(2));
        EXPECT_EQ(common::logControls().ListeIncidents.lines(),
                  QStringList{u"14:03:07:042 :"_s + c.columns + c.text});
        // The log file is removed so that the next case does not add to the lines of this one.
        QFile::remove(site.native(kLogFolder + u"20240315.Log"_s));
    }
}

TEST_F(LogTest, ErrorScopeReportsTheSourceLine) {
    common::ErrorScope scope(u"Lib_Test:Procedure"_s, -1);
    // The call to report must stay on the very next line, or the expected number no longer
    // matches.
    const int line = __LINE__ + 1;
    scope.report(common::err::FileNotFound);
    EXPECT_EQ(
        common::logControls().ListeIncidents.lines(),
        QStringList{u"14:03:07:042 : : : :Err:53 (File not found)  Source:Lib_Test:Procedure:"_s +
                    QString::number(line)});
    EXPECT_EQ(Lib_Public::PbLErreurLigne, line);
}

TEST_F(LogTest, ErrorScopeBuildsAComputedNameOnlyWhenItReports) {
    int built = 0;
    {
        // The scope ends inside this block, so the count below also covers its destruction. The
        // second step returns the 3 of its function and not the 0 passed with it.
        common::ErrorScope scope([&built] {
            ++built;
            return u"Lib_Test:Procedure |Value: 7"_s;
        });
        EXPECT_TRUE(scope.step([] {}));
        EXPECT_EQ(scope.step([] { return 3; }, 0), 3);
    }
    EXPECT_EQ(built, 0) << "steps that succeed never build it";

    common::ErrorScope scope([&built] {
        ++built;
        return u"Lib_Test:Procedure |Value: 7"_s;
    });
    // Two reports build the name only once, so the first result is kept and procedure() returns it
    // as well.
    scope.report(common::err::FileNotFound);
    scope.report(common::err::FileNotFound);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(scope.procedure(), u"Lib_Test:Procedure |Value: 7"_s);
    EXPECT_TRUE(common::logControls().ListeIncidents.lines().last().contains(
        u"Source:Lib_Test:Procedure |Value: 7:"_s));
}

// The line of `file` (a path from the project's root) that holds `text`, 0 when none does.
static int lineHolding(const QString& file, const QString& text) {
    // FEEDMILL_SOURCE_DIR must be a string literal that names the source root, and the sources
    // must still be there when the test runs. A file that cannot be opened gives 0, like a text
    // that is not found.
    QFile source(QDir(QStringLiteral(FEEDMILL_SOURCE_DIR)).filePath(file));
    if (!source.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(text)) {
            // Only the first match counts, and lines are numbered from 1, which leaves 0 free to
            // mean "not found".
            return static_cast<int>(i + 1);
        }
    }
    return 0;
}

TEST_F(LogTest, ErrorRaisedInAHelperIsLoggedAtTheProcedureLine) {
    common::ErrorScope scope(u"Lib_Test:Procedure"_s, -1);
    const int line = __LINE__ + 1;
    // 1e9 does not fit in 16 bits, whose largest value is 32767, so the conversion fails inside
    // the step. The recorded line is that of the step in this procedure, not that of the
    // conversion.
    scope.step([] { static_cast<void>(common::toInt16(1e9)); });
    EXPECT_EQ(Lib_Public::PbLErreurLigne, line);

    // 10 decimals overflow the scale: the step of N2S that asked for it, not numbers.cpp.
    Lib_Public::PbLErreurLigne = 0;
    // 10 to the power of 10 is above 2147483647, the largest 32-bit value. The line was set to 0
    // first, so the number left by the step above cannot pass for this one.
    static_cast<void>(Lib_Public::N2S(5, 12, 10, u"0"_s));
    EXPECT_EQ(Lib_Public::PbLErreurNumero, common::err::Overflow);
    const int n2sLine =
        lineHolding(u"src/common/lib_public_texte.cpp"_s, u"common::toInt32(std::pow"_s);
    // Stops the test when the searched text has been changed in the source, as comparing against 0
    // would say nothing about the recorded line.
    ASSERT_NE(n2sLine, 0);
    EXPECT_EQ(Lib_Public::PbLErreurLigne, n2sLine);
}

TEST_F(LogTest, ErrorsThatWriteNothing) {
    // Number 0 means that there is no error, so even a record with a description and a line writes
    // nothing.
    setRecord(0, u"nothing"_s, {}, 10);
    Lib_Public::GestionDesErreurs(-1, u"M:P"_s);
    EXPECT_TRUE(common::logControls().ListeLog.isEmpty());

    Lib_Public::PbBFermetureEnCours = true;
    // This is the file error that is logged in the table above, so only the closing flag can be
    // what keeps it quiet.
    setRecord(53, u"File not found"_s, {}, 10);
    Lib_Public::GestionDesErreurs(-1, u"M:P"_s);
    EXPECT_TRUE(common::logControls().ListeLog.isEmpty());
    EXPECT_EQ(common::logControls().ListeIncidents.ListCount(), 0);
}

TEST_F(LogTest, DisconnectedObjectErrorWritesTwoEntriesThenRestarts) {
    setRecord(Lib_Public::kDisconnectedObjectError, u"Automation error"_s, {}, 30);
    Lib_Public::GestionDesErreurs(-1, u"Frm_Main:Timer"_s);
    QStringList expected =
        framed(u" : : :"_s, u"Err:-2147417848 (Automation error)  Source:Frm_Main:Timer:30"_s);
    // The final comma and blank belong to the text and lengthen its frame by two signs.
    expected += framed(u" : : :"_s, u"Reboot the Computer because of Automation Error, "_s);
    // The restart request writes the pending lines first.
    EXPECT_EQ(loggedLines(), expected);
    // Two entries are written but only the error itself counts as an incident, not the restart
    // notice.
    EXPECT_EQ(common::logControls().ListeIncidents.ListCount(), 1);
}

TEST_F(LogTest, SuiteErrorMessages) {
    namespace mb = platform::win::mb;
    struct Case {
        const char* name;
        int32_t code;
        QString parameter;
        QString title;
        bool quiet;
        QString caller;
        // Holds the box that must appear, or no value when the call must stay silent.
        std::optional<platform::win::MsgBoxRequest> box;
    };
    // An empty title becomes "Erreur". A title that begins with " Source:" moves to a second line
    // of the message, while the same word further on stays in the title. The parameter loses tabs,
    // blanks and line ends around it, so "\t12 \n" reads "12". An unknown code still shows a box,
    // and so does a known code with an empty message. The information row ignores the title "T" it
    // is given.
    const Case cases[] = {
        {"file not open",
         2003,
         u"VEDI044.bt6"_s,
         {},
         false,
         {},
         platform::win::MsgBoxRequest{u"Fichier VEDI044.bt6 non ouvert"_s,
                                      mb::vbOKOnly + mb::vbExclamation, u"Erreur"_s}},
        {"silent", 2003, u"VEDI044.bt6"_s, {}, true, {}, std::nullopt},
        {"unknown code",
         4242,
         {},
         u"Titre"_s,
         false,
         {},
         platform::win::MsgBoxRequest{u"Err:4242 inconnue"_s, mb::vbExclamation, u"Titre"_s}},
        {"critical, parameter cleaned",
         9,
         u"\t12 \n"_s,
         u"Stations"_s,
         false,
         {},
         platform::win::MsgBoxRequest{u"N° station hors limite:12"_s, mb::vbCritical,
                                      u"Stations"_s}},
        {"source title moves into the message",
         1010,
         u"D:\\Sons"_s,
         u" Source:Lib_Main"_s,
         false,
         {},
         platform::win::MsgBoxRequest{u"Dossier 'D:\\Sons' non trouvé\r\n Source:Lib_Main"_s,
                                      mb::vbExclamation, u"Erreur"_s}},
        {"source further on stays the title",
         1010,
         u"X"_s,
         u"Voir Source:Lib_Main"_s,
         false,
         {},
         platform::win::MsgBoxRequest{u"Dossier 'X' non trouvé"_s, mb::vbExclamation,
                                      u"Voir Source:Lib_Main"_s}},
        {"caller line",
         2005,
         {},
         {},
         false,
         u"Lib_Data:Ouverture"_s,
         platform::win::MsgBoxRequest{
             u"Problème à l'ouverture des fichiers de la base de données\n(Sub: Lib_Data:Ouverture)"_s,
             mb::vbExclamation, u"Erreur"_s}},
        {"information with the company name of the version resource",
         5,
         u"7.00"_s,
         u"T"_s,
         false,
         {},
         platform::win::MsgBoxRequest{u"Version 7.00 mise-à-jour"_s, mb::vbInformation,
                                      u"Brennick"_s}},
        {"empty message",
         10013,
         {},
         {},
         false,
         {},
         platform::win::MsgBoxRequest{{}, mb::vbExclamation, u"Erreur"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case keeps the count at one box at most. It is declared before the
        // guard because the answerer holds a reference to it and the guard is destroyed first.
        std::vector<platform::win::MsgBoxRequest> shown;
        const testsupport::SeamGuard msgBoxSeam(&platform::win::setMsgBoxAnswerer,
                                                [&](const platform::win::MsgBoxRequest& r) {
                                                    shown.push_back(r);
                                                    return mb::vbOK;
                                                });
        Lib_Public::GestErr(c.code, c.parameter, c.title, c.quiet, c.caller);
        // ASSERT ends the test here when the count is wrong, which protects the access to shown[0]
        // below.
        ASSERT_EQ(shown.size(), c.box ? 1U : 0U);
        if (c.box) {
            EXPECT_EQ(shown[0].prompt, c.box->prompt);
            EXPECT_EQ(shown[0].buttons, c.box->buttons);
            EXPECT_EQ(shown[0].title, c.box->title);
        }
    }
}

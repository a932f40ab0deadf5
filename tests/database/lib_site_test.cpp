/*
 * Checks how the suite finds its bases, lets the user choose one, and loads that base's record.
 * InitGeneralPath fills the folder of each base from TK7_Config.ini; InitGeneralSite then settles
 * the choice, moves the chosen base to slot 0 and reads its TK7_Systeme.ini into PbTBase. The
 * order matters, since the second step works on the folders found by the first. Message boxes, the
 * folder browser, the chooser and the program's end are replaced by scripted answers and counters,
 * so a test can see what was asked and what was written back.
 */
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include "common/frm_msg.h"
#include "common/lib_public_globals.h"
#include "database/frm_select_base.h"
#include "database/lib_site.h"
#include "platform/win/ansi.h"
#include "seam_guard.h"
#include "site_fixture.h"

using namespace Qt::StringLiterals;
using namespace sitetest;
namespace mb = platform::win::mb;

namespace {

const QString kConfigSuite = u"C:\\Tarvik\\Settings\\TK7_Config.ini"_s;
const QString kBase1 = u"C:\\Tarvik\\Config\\"_s;
const QString kBase2 = u"D:\\Base2\\Config\\"_s;
const QString kBase3 = u"D:\\Base3\\Config\\"_s;

class LibSiteTest : public DatabaseSiteTest {
protected:
    void writeConfig(const std::vector<Section>& sections) {
        site.writeFile(kConfigSuite, ini(sections));
    }
    void writeSystem(const QString& dossierBase, const std::vector<Section>& sections) {
        site.writeFile(dossierBase + u"TK7_Systeme.ini"_s, ini(sections));
    }
    // A database folder that holds the base's marker file.
    void createDatabase(const QString& dossier) {
        site.writeFile(dossier + u"VEDI000.bt6"_s, QByteArray("database"));
    }
    QString config(const QString& section, const QString& key) const {
        return litIni(kConfigSuite, section, key);
    }
    // A missing key gives <absent>, which keeps it apart from a key stored with an empty value.
    QString litIni(const QString& file, const QString& section, const QString& key) const {
        return testsupport::iniValue(site.readFile(file), section, key).value_or(u"<absent>"_s);
    }
    bool exists(const QString& dossier) const { return QFileInfo(site.native(dossier)).isDir(); }

    void started() {
        int16_t all = -1;
        Lib_Site::InitGeneralPath(all);
        Lib_Site::InitGeneralSite();
    }

    // A site of three bases whose current base is base 2.
    void threeBases() {
        // NbBase and the folder under Site are the two facts the choice rests on: how many bases
        // to offer, and which one is current.
        writeConfig({{u"Site"_s,
                      {{u"Lib"_s, u"Radio Test"_s},
                       {u"NbBase"_s, u"3"_s},
                       {u"Dossier_Config_Global"_s, kBase2}}},
                     {u"Base_01"_s, {{u"Dossier_Config_Global"_s, kBase1}}},
                     {u"Base_02"_s, {{u"Dossier_Config_Global"_s, kBase2}}},
                     {u"Base_03"_s, {{u"Dossier_Config_Global"_s, kBase3}}}});
        // Each base names itself Base_01 in its own file, whatever its number in the suite. Base 3
        // gets no system file, so the chooser has to make up its label.
        writeSystem(kBase1, {{u"Base_01"_s, {{u"Lib"_s, u"Principale"_s}}}});
        writeSystem(kBase2, {{u"Base_01"_s,
                              {{u"Lib"_s, u"Deuxième"_s},
                               {u"Dossier_Data"_s, u"D:\\Data2\\"_s},
                               {u"Dossier_Local"_s, u"D:\\Local2\\"_s}}}});
        // With the marker file present, no question about a missing database comes up in the tests
        // that choose base 2.
        createDatabase(u"D:\\Data2\\"_s);
    }

    // The chooser as the user saw it, then the answer the test gives.
    struct ChoiceView {
        // The starting values cannot pass for a real view: -2 differs from the -1 of an empty
        // combo box, and the splash counts as visible until the chooser has been seen.
        QStringList labels;
        int preselected = -2;
        bool splashVisible = true;
    };
    ChoiceView view;
    void answerChoice(const std::function<void(FrmSelectBase&)>& answer) {
        // The answer is captured by copy, because the chooser opens later, when answerChoice has
        // already returned.
        seams.set(&FrmSelectBase::setAnswererForTests, [this, answer](FrmSelectBase& f) {
            for (int i = 0; i < f.ComboBase->count(); ++i) {
                // The view is recorded before the answer runs, since the answer may change the
                // selection or close the form.
                view.labels << f.ComboBase->itemText(i);
            }
            view.preselected = f.ComboBase->currentIndex();
            view.splashVisible = FrmMsg::isLoaded() && FrmMsg::instance()->isVisible();
            answer(f);
        });
    }
};

} // namespace

TEST_F(LibSiteTest, OneBaseNeedsNoChoiceAndFillsItsRecord) {
    // There is no NbBase key: the count falls back to one base.
    writeConfig({{u"Site"_s, {{u"Lib"_s, u"Radio Test"_s}}},
                 {u"Base_01"_s, {{u"Dossier_Config_Global"_s, kBase1}}}});
    // Some paths lack their closing backslash and some keys are left out, so that one record shows
    // both the completion of paths and the defaults.
    writeSystem(kBase1,
                {{u"Base_01"_s,
                  {{u"Lib"_s, u"Radio Test"_s},
                   {u"Actif"_s, u"1"_s},
                   {u"NbStation"_s, u"2"_s},
                   {u"Dossier_Log"_s, u"D:\\Logs"_s},
                   {u"Dossier_Local"_s, u"D:\\Local\\"_s},
                   {u"Dossier_Shared"_s, u"D:\\Shared"_s},
                   {u"Dossier_Data"_s, u"D:\\Data\\"_s}}},
                 {u"Base_01_Settings_Folders"_s, {{u"Backup"_s, u"D:\\Bkp"_s}}},
                 {u"Base_01_Sounds_Folders"_s,
                  {{u"Mus_01"_s, u"1:D:\\Sons\\Musique"_s},
                   {u"Jin_01"_s, u"D:\\Jingles"_s},
                   {u"Pub_02"_s, u"0:D:\\Pub\\"_s}}},
                 {u"Base_01_Station_01"_s, {{u"Lib"_s, u"Studio"_s}, {u"Actif"_s, u"-1"_s}}}});
    // "on" is not the exact ON, so the notes folder comes from Repertoires and not from the UNC
    // section.
    site.writeFile(kBase1 + u"ZB_SYS.ini"_s,
                   ini({{u"UNC_Actif"_s, {{u"REPBLOCNOTES"_s, u"on"_s}}},
                        {u"Repertoires"_s, {{u"REPBLOCNOTES"_s, u"D:\\Notes"_s}}},
                        {u"Repertoires_UNC"_s, {{u"REPBLOCNOTES"_s, u"D:\\Mauvais"_s}}}}));
    createDatabase(u"D:\\Data\\"_s);

    started();

    EXPECT_EQ(Lib_Site::PbINbBase, 1);
    EXPECT_EQ(Lib_Site::PbTParametresSite.NbMaxBasesUtilisees, 1);
    EXPECT_TRUE(logContains(u"NbMaxBasesUtilisees: 1"_s, -1));
    EXPECT_EQ(Lib_Site::stationIdentity(), u"Radio Test"_s);
    // With nothing to choose, no base number is written to the suite configuration.
    EXPECT_EQ(config(u"Site"_s, u"NoBase"_s), u"<absent>"_s);
    EXPECT_EQ(Lib_Site::PbSDossierBase[0], kBase1);
    const Lib_Site::TBase& b = Lib_Site::PbTBase[0];
    EXPECT_EQ(b.Lib, u"Radio Test"_s);
    // The stored 1 becomes -1, the record's value for true.
    EXPECT_EQ(b.Actif, -1);
    EXPECT_EQ(b.NbStation, 2);
    EXPECT_EQ(b.DossierConfig, kBase1);
    EXPECT_EQ(b.DossierLog, u"D:\\Logs\\"_s);
    // The history folder is built from Dossier_Log, while DossierLogPub has no key here and keeps
    // its default on C.
    EXPECT_EQ(b.DossierHisto, u"D:\\Logs\\Histo_TK7_Feedmill\\"_s);
    EXPECT_EQ(b.DossierLogPub, u"C:\\AudioLog\\Pub\\"_s);
    EXPECT_EQ(b.DossierLocal, u"D:\\Local\\"_s);
    EXPECT_EQ(b.DossierIniLocal, u"D:\\Local\\Serveur_Ini\\Feedmill\\00\\"_s);
    EXPECT_EQ(b.DossierShared, u"D:\\Shared\\"_s);
    EXPECT_EQ(b.DossierData, u"D:\\Data\\"_s);
    EXPECT_EQ(b.Backup, u"D:\\Bkp\\"_s);
    EXPECT_EQ(b.DossierNotes, u"D:\\Notes"_s) << "taken as stored";
    // Dossier_Notes_Schedule is missing, so the schedule notes take the general notes folder.
    EXPECT_EQ(b.DossierNotesSchedule, u"D:\\Notes"_s);
    // Both notes folders were missing from the system file and are added to it by the start.
    EXPECT_EQ(litIni(kBase1 + u"TK7_Systeme.ini"_s, u"Base_01"_s, u"Dossier_Notes"_s),
              u"D:\\Notes"_s);
    EXPECT_EQ(litIni(kBase1 + u"TK7_Systeme.ini"_s, u"Base_01"_s, u"Dossier_Notes_Schedule"_s),
              u"D:\\Notes"_s);

    // A sound value is a flag, a colon and a folder: 1:D:\Sons\Musique gives -1 and the folder.
    EXPECT_EQ(b.Sons[0].Indicateur[0], -1);
    EXPECT_EQ(b.Sons[0].Dossiers[0], u"D:\\Sons\\Musique\\"_s);
    EXPECT_EQ(b.Sons[0].Indicateur[1], 0);
    // In D:\Jingles the colon belongs to the drive and no flag stands before it, so the whole
    // value is dropped for the default.
    EXPECT_EQ(b.Sons[0].Dossiers[1], u"C:\\TK_Sons\\Autre\\"_s) << "no prefix: the default";
    // The number in the key counts from 1 and the array from 0: Pub_02 goes to Sons[1].
    EXPECT_EQ(b.Sons[1].Dossiers[6], u"D:\\Pub\\"_s);
    EXPECT_EQ(b.Sons[9].Dossiers[0], u"C:\\TK_Sons\\Musique\\"_s);
    EXPECT_EQ(b.Stations[0].Lib, u"Studio"_s);
    EXPECT_EQ(b.Stations[0].Actif, -1);
    // NbStation is 2 but only station 1 has a section. Station 2 gets a made-up name and stays
    // inactive; the third lies beyond the count and is left empty.
    EXPECT_EQ(b.Stations[1].Lib, u"Station 2"_s);
    EXPECT_EQ(b.Stations[1].Actif, 0);
    EXPECT_TRUE(b.Stations[2].Lib.isEmpty());

    // The list mixes folders read from the file with defaults; both kinds have to be created.
    for (const QString& d :
         {b.DossierHisto, b.DossierLogPub, b.DossierIniLocal, b.DossierShared, b.Backup,
          b.DossierNotes, u"D:\\Sons\\Musique\\"_s, u"C:\\TK_Sons\\Autre\\"_s, u"D:\\Pub\\"_s,
          Lib_Site::PbSDossierSettingsLocal}) {
        EXPECT_TRUE(exists(d)) << d.toStdString();
    }
    EXPECT_EQ(Lib_Site::PbSDossierSettingsLocal, u"C:\\Brennick\\Tarvik\\Settings\\_Local\\"_s);
    for (const QString& l : {u"Local_Folder: D:\\Local\\"_s,
                             u"Local_INI_Folder: D:\\Local\\Serveur_Ini\\Feedmill\\00\\"_s,
                             u"Data_Folder: D:\\Data\\"_s, u"Notes_Folder: D:\\Notes"_s,
                             u"Schedule_Notes_Folder: D:\\Notes"_s}) {
        EXPECT_TRUE(logContains(l)) << l.toStdString();
    }
    EXPECT_TRUE(msgBoxes.empty());
    EXPECT_EQ(immediateEnds, 0);
}

TEST_F(LibSiteTest, ThreeBasesAreOfferedAndTheChoiceIsWrittenBack) {
    threeBases();
    // The splash is shown first, so that the test can see it hidden while the chooser is open and
    // back afterwards.
    FrmMsg::instance()->show();
    answerChoice([](FrmSelectBase& f) {
        // Index 1 is the second entry, base 2; button 0 confirms the choice and button 1 abandons
        // it.
        f.ComboBase->setCurrentIndex(1);
        f.CommandFermer_Click(0);
    });

    started();

    // The first two names come from the bases' own files; base 3 has none and shows its number on
    // two digits.
    EXPECT_EQ(view.labels, (QStringList{u"Principale"_s, u"Deuxième"_s, u"Base 03"_s}));
    // The preselection comes from the folder under Site, which is that of base 2.
    EXPECT_EQ(view.preselected, 1);
    EXPECT_FALSE(view.splashVisible);
    EXPECT_TRUE(FrmMsg::instance()->isVisible());
    // The splash is a single shared form; left loaded, it would still be there for the next test.
    FrmMsg::unload();
    EXPECT_EQ(config(u"Site"_s, u"Dossier_Config_Global"_s), kBase2);
    // The stored number counts from 1, so index 1 is written as 2.
    EXPECT_EQ(config(u"Site"_s, u"NoBase"_s), u"2"_s);
    EXPECT_EQ(Lib_Site::PbSDossierBase[0], kBase2);
    // After the choice one base is in use, in slot 0, whatever its number was. The number of bases
    // on the site stays in NbMaxBasesUtilisees.
    EXPECT_EQ(Lib_Site::PbINbBase, 1);
    EXPECT_EQ(Lib_Site::PbINoBase, 0);
    EXPECT_EQ(Lib_Site::PbTParametresSite.NbMaxBasesUtilisees, 3);
    EXPECT_EQ(Lib_Site::PbTBase[0].Lib, u"Deuxième"_s);
    EXPECT_EQ(Lib_Site::PbTBase[0].DossierData, u"D:\\Data2\\"_s);
    EXPECT_EQ(Lib_Site::PbTBase[0].DossierConfig, kBase2);
    // Slot 1 stays empty: only the chosen base is loaded.
    EXPECT_TRUE(Lib_Site::PbTBase[1].Lib.isEmpty());
    EXPECT_EQ(immediateEnds, 0);
}

TEST_F(LibSiteTest, AnAbandonedChoiceEndsTheProgramAndWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(FrmSelectBase&)> answer;
    };
    // Three ways out of the form: the second button, Escape, which is invoked by name as the
    // dialog's reject, and the window's own close. All must have the same effect.
    const std::vector<Case> testCase = {
        {"Abandonner", [](FrmSelectBase& f) { f.CommandFermer_Click(1); }},
        {"Escape", [](FrmSelectBase& f) { QMetaObject::invokeMethod(&f, "reject"); }},
        {"control menu", [](FrmSelectBase& f) { f.close(); }},
    };
    for (const Case& c : testCase) {
        SCOPED_TRACE(c.name);
        threeBases();
        // The whole file is compared byte for byte, so a rewrite with equal values in another
        // layout would fail as well.
        const QByteArray before = site.readFile(kConfigSuite);
        // The counter and the globals are cleared by hand, because the loop runs several starts
        // within one fixture.
        immediateEnds = 0;
        Lib_Site::PbINbBase = 0;
        Lib_Site::PbTBase = {};
        answerChoice(c.answer);

        started();

        // The end is counted here and does not stop the process, so the checks below also show
        // that nothing more was loaded after it.
        EXPECT_EQ(immediateEnds, 1);
        EXPECT_EQ(Lib_Site::PbINoBase, -1);
        EXPECT_EQ(site.readFile(kConfigSuite), before);
        EXPECT_TRUE(Lib_Site::PbTBase[0].Lib.isEmpty());
    }
}

TEST_F(LibSiteTest, ABaseWithoutFolderHasNoEntryAndTheChoiceNamesTheBaseSeen) {
    // The folder of base 1 is a single blank, which counts as no folder; the chooser then lists
    // two bases out of three.
    writeConfig({{u"Site"_s, {{u"NbBase"_s, u"3"_s}}},
                 {u"Base_01"_s, {{u"Dossier_Config_Global"_s, u" "_s}}},
                 {u"Base_02"_s, {{u"Dossier_Config_Global"_s, kBase2}}},
                 {u"Base_03"_s, {{u"Dossier_Config_Global"_s, kBase3}}}});
    writeSystem(kBase2, {{u"Base_02"_s, {{u"Lib"_s, u"Deux"_s}}}});
    writeSystem(kBase3, {{u"Base_03"_s, {{u"Lib"_s, u"Trois"_s}}}});
    answerChoice([](FrmSelectBase& f) {
        // Index 1 is now base 3, not base 2: the list position must be turned back into the base's
        // own number.
        f.ComboBase->setCurrentIndex(1);
        f.CommandFermer_Click(0);
    });
    // Base 3 has no database in this site, so the start asks whether to look for it; No lets it go
    // on.
    msgBoxAnswers = {mb::vbNo};

    started();

    EXPECT_EQ(view.labels, (QStringList{u"Deux"_s, u"Trois"_s}));
    // There is no current base under Site, so the first entry is selected.
    EXPECT_EQ(view.preselected, 0);
    EXPECT_EQ(config(u"Site"_s, u"NoBase"_s), u"3"_s);
    EXPECT_EQ(config(u"Site"_s, u"Dossier_Config_Global"_s), kBase3);
    EXPECT_EQ(Lib_Site::PbSDossierBase[0], kBase3);
    // Base 3's file holds it only under its own number: its record is still read.
    EXPECT_EQ(Lib_Site::PbTBase[0].Lib, u"Trois"_s);
    // The notes folder is written to the section the record was read from. Writing it to Base_01
    // would start a second, nearly empty record in the same file.
    EXPECT_EQ(litIni(kBase3 + u"TK7_Systeme.ini"_s, u"Base_03"_s, u"Dossier_Notes"_s),
              u"C:\\Brennick\\Tarvik\\Notes\\"_s);
    EXPECT_EQ(litIni(kBase3 + u"TK7_Systeme.ini"_s, u"Base_01"_s, u"Dossier_Notes"_s),
              u"<absent>"_s);
}

TEST_F(LibSiteTest, NoBaseToChooseEndsTheProgram) {
    writeConfig({{u"Site"_s, {{u"NbBase"_s, u"2"_s}}},
                 {u"Base_01"_s, {{u"Dossier_Config_Global"_s, QString()}}},
                 {u"Base_02"_s, {{u"Dossier_Config_Global"_s, QString()}}}});
    const QByteArray before = site.readFile(kConfigSuite);
    // The form is confirmed with nothing in its list; this has to end the program just as giving
    // up does.
    answerChoice([](FrmSelectBase& f) { f.CommandFermer_Click(0); });

    started();

    EXPECT_TRUE(view.labels.isEmpty());
    EXPECT_EQ(immediateEnds, 1);
    EXPECT_EQ(site.readFile(kConfigSuite), before);
}

TEST_F(LibSiteTest, TheDatabaseIsLookedForUntilFoundOrLeft) {
    const QString question =
        u"Impossible de trouver la base de données pour la base: Radio\r\n\r\n"
        u"Fichier 'D:\\Data\\VEDI000.bt6' non trouvé\r\n\r\n"
        u"Voulez-vous rechercher manuellement la localisation de la base de données Tarvik ?"_s;
    struct Case {
        const char* name;
        std::vector<int32_t> answers;
        // The answers of the folder browser in order; nullopt is a cancelled browser.
        std::vector<std::optional<QString>> dossiers;
        QString dossierData;
        QString written;
        int questions;
        int fins;
    };
    // The search loops: after Yes the chosen folder is tested, and the question returns while no
    // database is found. In the third case the record keeps the last folder tried, E:\Vide\, but
    // the file is not changed, because only a folder with the database is written back.
    const std::vector<Case> testCase = {
        {"No", {mb::vbNo}, {}, u"D:\\Data\\"_s, u"<absent>"_s, 1, 0},
        {"Yes, folder with the database",
         {mb::vbYes},
         {u"E:\\Vraie\\Data"_s},
         u"E:\\Vraie\\Data\\"_s,
         u"E:\\Vraie\\Data\\"_s,
         1,
         0},
        {"Yes, folder without it, then No",
         {mb::vbYes, mb::vbNo},
         {u"E:\\Vide"_s},
         u"E:\\Vide\\"_s,
         u"<absent>"_s,
         2,
         0},
        {"Yes, browser cancelled, then No",
         {mb::vbYes, mb::vbNo},
         {std::nullopt},
         u"D:\\Data\\"_s,
         u"<absent>"_s,
         2,
         0},
        {"Cancel", {mb::vbCancel}, {}, u"D:\\Data\\"_s, u"<absent>"_s, 1, 1},
    };
    for (const Case& c : testCase) {
        SCOPED_TRACE(c.name);
        // Written again for each case, because a successful search replaces Dossier_Data in the
        // file.
        writeConfig({{u"Base_01"_s, {{u"Dossier_Config_Global"_s, kBase1}}}});
        writeSystem(kBase1, {{u"Base_01"_s,
                              {{u"Lib"_s, u"Radio"_s}, {u"Dossier_Data"_s, u"D:\\Data\\"_s}}}});
        createDatabase(u"E:\\Vraie\\Data\\"_s);
        QDir().mkpath(site.native(u"E:\\Vide"_s));
        // The marker file exists here but is empty, and this must count as no database.
        site.writeFile(u"E:\\Vide\\VEDI000.bt6"_s, QByteArray());
        Lib_Site::PbINbBase = 0;
        Lib_Site::PbTBase = {};
        msgBoxes.clear();
        folderRequests.clear();
        immediateEnds = 0;
        msgBoxAnswers = c.answers;
        folderAnswers = c.dossiers;

        started();

        // An ASSERT, because the next lines read the first box and would go past the end of an
        // empty list.
        ASSERT_EQ(static_cast<int>(msgBoxes.size()), c.questions);
        EXPECT_EQ(msgBoxes[0].prompt, question);
        EXPECT_EQ(msgBoxes[0].buttons, mb::vbYesNoCancel + mb::vbQuestion);
        EXPECT_EQ(msgBoxes[0].title, u"Tarvik: Feedmill - 7.00.000"_s);
        if (c.questions > 1) {
            // The second question names the folder now in the record: the one just tried, or the
            // old one after a cancelled browser.
            EXPECT_TRUE(msgBoxes[1].prompt.contains(u"'"_s + c.dossierData + u"VEDI000.bt6'"_s));
        }
        for (const auto& d : folderRequests) {
            EXPECT_EQ(d.kind, platform::win::FileDialogRequest::Kind::Folder);
        }
        EXPECT_EQ(Lib_Site::PbTBase[0].DossierData, c.dossierData);
        EXPECT_EQ(litIni(kBase1 + u"TK7_Systeme.ini"_s, u"Base_01"_s, u"Dossier_Data"_s),
                  c.written == u"<absent>"_s ? u"D:\\Data\\"_s : c.written);
        EXPECT_EQ(immediateEnds, c.fins);
        // Backup is filled after the database search, so it is empty only when Cancel stopped the
        // start.
        EXPECT_EQ(Lib_Site::PbTBase[0].Backup.isEmpty(), c.fins == 1)
            << "a stop leaves the rest of the record";
    }
}

TEST_F(LibSiteTest, NotesFolderFollowsTheUncFlagExactly) {
    writeConfig({{u"Base_01"_s, {{u"Dossier_Config_Global"_s, kBase1}}}});
    // The schedule notes have a value of their own and must not be replaced by the general notes
    // folder.
    writeSystem(kBase1, {{u"Base_01"_s,
                          {{u"Dossier_Data"_s, u"D:\\Data\\"_s},
                           {u"Dossier_Notes_Schedule"_s, u"D:\\Conducteur"_s}}}});
    // The flag is the exact ON, so the network folder is taken here.
    site.writeFile(kBase1 + u"ZB_SYS.ini"_s,
                   ini({{u"UNC_Actif"_s, {{u"REPBLOCNOTES"_s, u"ON"_s}}},
                        {u"Repertoires"_s, {{u"REPBLOCNOTES"_s, u"D:\\Mauvais"_s}}},
                        {u"Repertoires_UNC"_s, {{u"REPBLOCNOTES"_s, u"\\\\SERVEUR\\Notes\\"_s}}}}));
    createDatabase(u"D:\\Data\\"_s);

    started();

    EXPECT_EQ(Lib_Site::PbTBase[0].DossierNotes, u"\\\\SERVEUR\\Notes\\"_s);
    EXPECT_EQ(Lib_Site::PbTBase[0].DossierNotesSchedule, u"D:\\Conducteur\\"_s);
}

TEST_F(LibSiteTest, SoundValuesListingSeveralFoldersCreateEachOfThem) {
    writeConfig({{u"Base_01"_s, {{u"Dossier_Config_Global"_s, kBase1}}}});
    // The flag is cut off at the first colon only, as the folders hold colons too. Mus_01 names
    // D:\J1 again in lower case, so the same folder is met in two spellings.
    writeSystem(kBase1, {{u"Base_01"_s, {{u"Dossier_Data"_s, u"D:\\Data\\"_s}}},
                         {u"Base_01_Sounds_Folders"_s,
                          {{u"Jin_01"_s, u"1:D:\\J1\\,D:\\J2"_s}, {u"Mus_01"_s, u"0:d:\\j1"_s}}}});
    createDatabase(u"D:\\Data\\"_s);

    started();

    // The record keeps the list as one text and adds the backslash at its very end; it is split
    // only to create the folders.
    EXPECT_EQ(Lib_Site::PbTBase[0].Sons[0].Dossiers[1], u"D:\\J1\\,D:\\J2\\"_s);
    EXPECT_EQ(Lib_Site::PbTBase[0].Sons[0].Dossiers[0], u"d:\\j1\\"_s);
    EXPECT_TRUE(exists(u"D:\\J1\\"_s));
    EXPECT_TRUE(exists(u"D:\\J2\\"_s));
    // Looks at the real directory behind drive D: had the list been used as one path, a folder
    // with a comma in its name would be there.
    const QStringList d =
        QDir(site.root() + u"/drives/d"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_TRUE(std::none_of(d.begin(), d.end(), [](const QString& n) { return n.contains(u','); }))
        << d.join(u' ').toStdString();
}

TEST_F(LibSiteTest, BadNumbersInTheBaseRecordAreLoggedAndGiveNoStation) {
    writeConfig({{u"Base_01"_s, {{u"Dossier_Config_Global"_s, kBase1}}}});
    // Neither word is a number and both become 0. With a count of 0 the section of station 1 is
    // not read, although it exists.
    writeSystem(kBase1, {{u"Base_01"_s,
                          {{u"Actif"_s, u"oui"_s},
                           {u"NbStation"_s, u"deux"_s},
                           {u"Dossier_Data"_s, u"D:\\Data\\"_s}}},
                         {u"Base_01_Station_01"_s, {{u"Lib"_s, u"Studio"_s}}}});
    createDatabase(u"D:\\Data\\"_s);

    started();

    EXPECT_EQ(Lib_Site::PbTBase[0].Actif, 0);
    EXPECT_EQ(Lib_Site::PbTBase[0].NbStation, 0);
    EXPECT_TRUE(Lib_Site::PbTBase[0].Stations[0].Lib.isEmpty());
    EXPECT_EQ(Lib_Site::PbTBase[0].DossierData, u"D:\\Data\\"_s) << "the set-up went on";
}

TEST_F(LibSiteTest, BaseFoldersOfEverySlotAreSetAndCreated) {
    writeConfig({{u"Site"_s, {{u"NbBase"_s, u"2"_s}}},
                 {u"Base_01"_s, {{u"Dossier_Config_Global"_s, kBase1}}},
                 {u"Base_02"_s, {{u"Dossier_Config_Global"_s, u"D:\\Neuve\\Config"_s}}}});

    int16_t all = -1;
    Lib_Site::InitGeneralPath(all);

    EXPECT_EQ(Lib_Site::PbSFichierConfigGlobal, kConfigSuite);
    EXPECT_EQ(Lib_Site::PbSDossierBase[0], kBase1);
    // A folder text that no other test uses: the run remembers the folders it has seen.
    const QString fresh = u"D:\\Neuve\\Config\\"_s;
    EXPECT_EQ(Lib_Site::PbSDossierBase[1], fresh);
    // The slot after the last base stays empty, since NbBase is 2.
    EXPECT_TRUE(Lib_Site::PbSDossierBase[2].isEmpty());
    EXPECT_TRUE(exists(fresh));
    EXPECT_EQ(Lib_Site::DetermineFichierSysteme(1), fresh + u"TK7_Systeme.ini"_s);
    // With its slot blank the base still gets the right file name, so the function does not rely
    // on the slot alone.
    Lib_Site::PbSDossierBase[0].clear();
    EXPECT_EQ(Lib_Site::DetermineFichierSysteme(0), kBase1 + u"TK7_Systeme.ini"_s);
}

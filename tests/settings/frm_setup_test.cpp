/*
 * Checks the options window as a whole: what a load puts into the controls, what a save writes,
 * which changes raise a flag, and how the window closes, resizes, draws and passes on keys. The
 * window is a single instance, made by instance() and dropped by unload(). The load reads the
 * settings and several global values, so tests prepare these first. Tests that load it repeatedly
 * deliver the deferred deletion after each unload. The flags in Lib_Public link the steps: a
 * change after the load raises its group's flag, the save button writes only on a raised one, and
 * the unload asks about what is left.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QDirIterator>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include <gtest/gtest.h>

#include "common/lib_main_systeme.h"
#include "frm_setup_fixture.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/shape.h"
#include "platform/controls/text_box.h"
#include "size_unlocked.h"

using namespace Qt::StringLiterals;
using settingstest::FrmSetupTest;
using settingstest::kSettingsFile;
namespace mb = platform::win::mb;
using platform::controls::SftTabs;

namespace {

// The texts that the splash shows while `f` runs, one per processing of pending events.
template <typename F> QStringList splashTexts(F&& f) {
    // A timer of interval 0 fires whenever pending events are processed, and each firing reads the
    // splash text. Equal neighbours are kept once, so the result is the sequence of different
    // texts. If `f` never lets events run, the timer never fires and the list stays empty, which
    // the splash test uses as proof.
    QStringList seen;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&seen] {
        const QString t = FrmMsg::instance()->LabelMsgInit->text();
        if (seen.isEmpty() || seen.last() != t) {
            seen << t;
        }
    });
    probe.start();
    f();
    return seen;
}

// Every file of the log folder, joined.
QString dayFiles(const testsupport::TestSite& site) {
    // Reads the fixed test folder, not the one that PbSDossierLog names, because a load changes
    // that variable. With no files the result is empty.
    QString all;
    QDirIterator it(site.native(settingstest::kLogFolder), {u"*.Log"_s}, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) {
            all += QString::fromLatin1(f.readAll());
        }
    }
    return all;
}

} // namespace

// Besides the values, this pins the side effects of a load without a settings file: the upload and
// temp folders are created, no settings file is written, and no change is marked although every
// control has just been filled.
TEST_F(FrmSetupTest, NoSettingsFileGivesTheDefaults) {
    FrmSetup* w = FrmSetup::instance();
    EXPECT_TRUE(Lib_Public::PbBFrmSetupCharge);
    EXPECT_FALSE(Lib_Public::PbBSetupChargement);
    EXPECT_FALSE(Lib_Public::PbBSetupModifGeneral) << "the load marks nothing";

    EXPECT_EQ(w->TexteRebootTemporisation->Text(), u"10000"_s);
    EXPECT_EQ(w->ComboEmissionLangue->Text(), u"French (France): fr-fr"_s);
    EXPECT_EQ(w->ComboEmissionEncodage->Text(), u"Unicode (UTF-8)"_s);
    EXPECT_EQ(w->ComboArticleType->Text(), u"audio/mpeg"_s);
    EXPECT_EQ(w->ComboPodcastSonFormat->Text(), u"mp3"_s);
    EXPECT_EQ(w->ComboPodCastSonFrequence->Text(), u"44100"_s);
    EXPECT_EQ(w->ComboPodCastSonBitRate->Text(), u"128"_s);
    EXPECT_EQ(w->TextUploadFormatSon->Text(), u"<ddMMYYYY>_<Lib_TK>"_s);
    EXPECT_EQ(w->TexteEmissionFormatSon->Text(), u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s);
    // Labels count from 1 and ports from 96: source 0 is "UDP In #1" on port 96, source 3 is "UDP
    // In #4" on port 99.
    for (std::size_t i = 0; i < FrmSetup::kNbUdp; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w->TexteUDPLibelleSource[i]->Text(), u"UDP In #"_s + QString::number(i + 1));
        EXPECT_EQ(w->TexteUDPPortSource[i]->Text(), QString::number(96 + i));
        EXPECT_EQ(w->CheckUDPInActif[i]->Value(), 0);
        EXPECT_EQ(w->TexteUDPIPSource[i]->Text(), settingstest::kComputerAddress);
        EXPECT_TRUE(w->TexteUDPIPSource[i]->isEnabled());
    }
    // Unticked except "Ne publier que le son" and the three import switches.
    EXPECT_EQ(w->CheckEmissionNePublierQueLeSon->Value(), 1);
    for (auto* c : w->CheckArticleRecupDataTK) {
        EXPECT_EQ(c->Value(), 1);
    }
    for (auto* c : {w->CheckReboot, w->CheckRadioEnvoi[0], w->CheckRadioEnvoi[1],
                    w->CheckRadioEnvoi[2], w->CheckRadioEnvoi[3], w->CheckConvertMono}) {
        EXPECT_EQ(c->Value(), 0) << c->objectName().toStdString();
    }
    EXPECT_EQ(w->TexteDossier[0]->Text(), u"C:\\Tarvik\\Local\\TK7_Feedmill\\Upload\\"_s);
    EXPECT_EQ(w->TexteDossier[1]->Text(), u"C:\\Tarvik\\Settings\\TK7_Feedmill\\Temp\\"_s);
    EXPECT_TRUE(QFileInfo(site.native(w->TexteDossier[0]->Text())).isDir());
    EXPECT_TRUE(QFileInfo(site.native(w->TexteDossier[1]->Text())).isDir());
    EXPECT_FALSE(settingsWritten());
    EXPECT_EQ(Lib_Public::PbTNiveauSortie[0].Niveau1, 0.0f);
    EXPECT_EQ(w->windowTitle(), u"Options: "_s);
    EXPECT_TRUE(w->CommandTest->isHidden());
}

// The typed delay raises the general flag, without which the click would write nothing. One
// changed value is enough to have the whole group written, defaults included.
TEST_F(FrmSetupTest, SaveWritesEveryKeyOfTheGeneralGroup) {
    FrmSetup* w = FrmSetup::instance();
    w->TexteRebootTemporisation->setText(u"20000"_s);
    EXPECT_TRUE(Lib_Public::PbBSetupModifGeneral);
    w->CommandSave->click();
    EXPECT_FALSE(Lib_Public::PbBSetupModifGeneral);

    // Lists are stored by the position of the chosen entry, not by its text: "Langue" is 33 for
    // French (France) and "BitRate" is 2 for 128. Reordering a list would therefore change the
    // meaning of files already saved.
    const struct {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    } keys[] = {
        {u"Windows", u"Reboot", u"0"},
        {u"Windows", u"RebootTempo", u"20000"},
        {u"Dossiers", u"Upload", u"C:\\Tarvik\\Local\\TK7_Feedmill\\Upload\\"},
        {u"Dossiers", u"Temp", u"C:\\Tarvik\\Settings\\TK7_Feedmill\\Temp\\"},
        {u"Radio", u"Nom", u""},
        {u"Radio", u"Proprietaire", u""},
        {u"Radio", u"WebSite", u""},
        {u"Radio", u"Langue", u"33"},
        {u"Radio", u"Encodage", u"108"},
        {u"Radio", u"EnvoiDirect", u"0"},
        {u"Radio", u"UploaderUniquementArticle", u"0"},
        {u"Radio", u"GenererHTML", u"0"},
        {u"Radio", u"DateYYYYMMDD", u"0"},
        {u"Radio", u"EnvoiDirectFormatSon", u"<ddMMYYYY>_<Lib_TK>"},
        {u"Emission", u"WebMaster", u""},
        {u"Emission", u"CopyRight", u""},
        {u"Emission", u"Editeur", u""},
        {u"Emission", u"Categorie", u""},
        {u"Emission", u"Domaine", u""},
        {u"Emission", u"Journaliste", u""},
        {u"Emission", u"FormatFichierSon", u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"},
        {u"Emission", u"NePublierQueLeSon", u"1"},
        {u"Articles", u"Type", u"2"},
        {u"Player_00", u"Device", u"0"},
        {u"Player_0", u"Analog", u"0"},
        {u"Article", u"ImportTK_0", u"1"},
        {u"Article", u"ImportTK_1", u"1"},
        {u"Article", u"ImportTK_2", u"1"},
        {u"UDP_IN", u"Lib_0", u"UDP In #1"},
        {u"UDP_IN", u"IP_0", u"0.0.0.0"},
        {u"UDP_IN", u"Port_0", u"96"},
        {u"UDP_IN", u"Actif_0", u"0"},
        {u"UDP_IN", u"Port_1", u"97"},
        {u"UDP_IN", u"Port_2", u"98"},
        {u"UDP_IN", u"Lib_3", u"UDP In #4"},
        {u"UDP_IN", u"Port_3", u"99"},
        {u"Convert", u"Format", u"0"},
        {u"Convert", u"Frequence", u"0"},
        {u"Convert", u"BitRate", u"2"},
        {u"Convert", u"Mono", u"0"},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(QString::fromUtf16(k.key).toStdString());
        EXPECT_EQ(ini(QString::fromUtf16(k.section), QString::fromUtf16(k.key)),
                  QString::fromUtf16(k.value));
    }
    EXPECT_EQ(ini(u"Articles"_s, u"DossierSon"_s), Lib_Public::PbSDossierSonLocal[0]);
    const QString file = QString::fromLatin1(site.readFile(kSettingsFile));
    EXPECT_TRUE(file.contains(u"Nom=\r\n"_s)) << "empty texts are written too";
    // The closing bracket matters: "[Dossiers]" is written and does not contain "[Dossier]", so
    // the search finds only the section that must be absent.
    EXPECT_FALSE(file.contains(u"[Dossier]"_s, Qt::CaseInsensitive));
    EXPECT_FALSE(file.contains(u"[Effet_Cut]"_s, Qt::CaseInsensitive));
    // indexOf() gives -1 for a missing section, which would pass as "earlier". The loop above has
    // already read a non-empty value from each of these sections, so here only their order is
    // tested.
    EXPECT_LT(file.indexOf(u"[Windows]"_s), file.indexOf(u"[Dossiers]"_s));
    EXPECT_LT(file.indexOf(u"[Article]"_s), file.indexOf(u"[UDP_IN]"_s));

    FrmSetup::unload();
    EXPECT_TRUE(questions.isEmpty()) << "nothing left to save";
}

TEST_F(FrmSetupTest, ReadsLevelsAndBadValuesKeyByKey) {
    struct Case {
        const char* analog;
        float level;
        const char* saved;
    };
    const Case cases[] = {
        {"-35", -0.35f, "-35"},
        {"-35.5", -0.355f, "-35.5"},
        {"-35,5", -0.35f, "-35"},
        {"abc", 0.0f, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.analog);
        writeSettings({{u"Player_0"_s, {{u"Analog"_s, QLatin1String(c.analog)}}}});
        FrmSetup* w = FrmSetup::instance();
        EXPECT_FLOAT_EQ(Lib_Public::PbTNiveauSortie[0].Niveau1, c.level);
        w->SaveSettings();
        EXPECT_EQ(ini(u"Player_0"_s, u"Analog"_s), QLatin1String(c.saved));
        FrmSetup::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Each key is read on its own, so a failing one is logged, leaves its control at the default, and
// the next is still read. Error 380 is an invalid property value: 3 for a check box, 200 for a
// list of 96 entries. Error 6 is an overflow: 70000 does not fit a 16-bit integer, so it fails
// before it gets as far as the list. "abc" and " 1 khz" raise nothing, as they convert to 0 and 1.
TEST_F(FrmSetupTest, BadValueIsLoggedAndLeavesTheControl) {
    writeSettings({
        {u"Windows"_s, {{u"Reboot"_s, u"3"_s}}},
        {u"Radio"_s,
         {{u"Langue"_s, u"200"_s},
          {u"Encodage"_s, u"abc"_s},
          {u"WebSite"_s, u"http://radio.example"_s}}},
        {u"Convert"_s, {{u"BitRate"_s, u"70000"_s}, {u"Frequence"_s, u" 1 khz"_s}}},
    });
    FrmSetup* w = FrmSetup::instance();
    EXPECT_EQ(w->CheckReboot->Value(), 0);
    EXPECT_EQ(w->ComboEmissionLangue->ListIndex(), 33);
    EXPECT_EQ(w->ComboPodCastSonBitRate->ListIndex(), 2);
    EXPECT_EQ(w->ComboEmissionEncodage->ListIndex(), 0) << "no number reads as 0";
    EXPECT_EQ(w->ComboPodCastSonFrequence->ListIndex(), 1) << "the leading number";
    EXPECT_EQ(w->TexteDefaultWebSite->Text(), u"http://radio.example"_s);
    const QStringList errors = errorsOf(u"FrmSetup:InitSettings"_s);
    ASSERT_EQ(errors.size(), 3) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(u"Err:380 "_s));
    EXPECT_TRUE(errors[1].startsWith(u"Err:380 "_s));
    EXPECT_TRUE(errors[2].startsWith(u"Err:6 "_s));
    EXPECT_FALSE(Lib_Public::PbBSetupModifGeneral);
}

// The section exists but is empty, so the fallback has to work for each key and not just for a
// missing file.
TEST_F(FrmSetupTest, MissingFolderKeysFallBackToTheDefaults) {
    writeSettings({{u"Dossiers"_s, {}}, {u"Radio"_s, {{u"Nom"_s, u"Radio Test"_s}}}});
    FrmSetup* w = FrmSetup::instance();
    EXPECT_EQ(w->TexteNomRadio->Text(), u"Radio Test"_s);
    EXPECT_EQ(w->TexteDossier[0]->Text(), u"C:\\Tarvik\\Local\\TK7_Feedmill\\Upload\\"_s);
    EXPECT_TRUE(QFileInfo(site.native(w->TexteDossier[0]->Text())).isDir());
    EXPECT_TRUE(QFileInfo(site.native(w->TexteDossier[1]->Text())).isDir());
}

TEST_F(FrmSetupTest, ChangesMarkTheirGroupOnlyAfterTheLoad) {
    FrmSetup* w = FrmSetup::instance();
    EXPECT_FALSE(Lib_Public::PbBSetupModifGeneral);
    EXPECT_FALSE(Lib_Public::PbBSetupModifInternet);
    EXPECT_FALSE(Lib_Public::PbBSetupModifConvert);

    // Typing the old value back still counts.
    w->TexteNomRadio->setText(u"x"_s);
    w->TexteNomRadio->setText(QString());
    EXPECT_TRUE(Lib_Public::PbBSetupModifGeneral);
    Lib_Public::PbBSetupModifGeneral = false;
    // For a list, a choice made by code counts as a change too, unlike the level slider, which
    // reacts only to a user's move.
    w->ComboPodCastSonBitRate->setListIndex(3);
    EXPECT_TRUE(Lib_Public::PbBSetupModifGeneral);

    // The FTP boxes belong to the Internet group and the effects to the conversion group. The save
    // button clears the general and Internet flags, so only the conversion flag can still lead to
    // a question at unload.
    w->TexteFTPPW[11]->setText(u"secret"_s);
    EXPECT_TRUE(Lib_Public::PbBSetupModifInternet);
    w->CheckEffetCutFin->setValue(1);
    EXPECT_TRUE(Lib_Public::PbBSetupModifConvert);

    // "Enregistrer" leaves the effects flagged for the unload's question.
    w->CommandSave_Click();
    EXPECT_FALSE(Lib_Public::PbBSetupModifGeneral);
    EXPECT_FALSE(Lib_Public::PbBSetupModifInternet);
    EXPECT_TRUE(Lib_Public::PbBSetupModifConvert);
}

// Closing only hides the window. The typed text and the raised flag survive, nothing is written
// and no question is asked; that is left to the unload.
TEST_F(FrmSetupTest, SaveWithNoFlagAndClosingWriteNothing) {
    FrmSetup* w = FrmSetup::instance();
    w->CommandSave_Click();
    EXPECT_FALSE(settingsWritten());

    w->TexteNomRadio->setText(u"Radio"_s);
    const auto close = [w] {
        QCloseEvent e;
        QApplication::sendEvent(w, &e);
    };
    // Return in a text box goes to the window's default button, which is CommandFermer, so it
    // closes the window and does not save.
    const auto enter = [w] {
        w->TexteNomRadio->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w->TexteNomRadio, &press);
    };
    const std::function<void()> ways[] = {[w] { w->CommandFermer->click(); }, close, enter};
    for (const auto& way : ways) {
        w->show();
        ASSERT_TRUE(w->isVisible());
        way();
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(FrmSetup::isLoaded());
        EXPECT_EQ(w->TexteNomRadio->Text(), u"Radio"_s);
        EXPECT_TRUE(Lib_Public::PbBSetupModifGeneral);
    }
    EXPECT_FALSE(settingsWritten());
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(FrmSetupTest, UnloadAsksAndFlushesTheLogEitherWay) {
    // "No" has to come first: it must leave no settings file behind, and a file written by the
    // "Yes" round would hide a wrong write.
    for (const int32_t reply : {mb::vbNo, mb::vbYes}) {
        SCOPED_TRACE(reply);
        questions.clear();
        answer = reply;
        FrmSetup* w = FrmSetup::instance();
        // The folder set-up of the load points the log elsewhere.
        Lib_Public::PbSDossierLog = settingstest::kLogFolder;
        w->TexteEmissionDomaine->setText(u"Musique"_s);
        FrmSetup::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(questions, QStringList{u"Voulez-vous enregistrer les paramètres ?"_s});
        EXPECT_EQ(settingsWritten(), reply == mb::vbYes);
        // The flag is cleared after "No" as well, so the refused change is given up and cannot
        // raise the question again at the next load.
        EXPECT_FALSE(Lib_Public::PbBSetupModifGeneral);
        EXPECT_FALSE(Lib_Public::PbBFrmSetupCharge);
        EXPECT_TRUE(common::logControls().ListeLog.isEmpty());
        EXPECT_TRUE(dayFiles(site).contains(u"Unload: FrmSetup: End"_s));
    }
    EXPECT_EQ(ini(u"Emission"_s, u"Domaine"_s), u"Musique"_s);
}

// Three loads are compared: with the splash on, with the splash on for station 57, and with it
// off. The splash window and its flag have to be ready before instance(), because the steps are
// shown while the load runs.
TEST_F(FrmSetupTest, SplashShowsEachLoadStep) {
    FrmMsg::instance();
    Lib_Public::PbBMsgInitAffiche = true;
    QStringList steps = splashTexts([] { FrmSetup::instance(); });
    const QStringList expected = {
        u"Feedmill: Setup: Init: General"_s,
        u"Feedmill: Setup: Init: Folders"_s,
        u"Feedmill: Setup: Init: Settings"_s,
        u"Feedmill: Setup: Init: SettingsInternet"_s,
        u"Feedmill: Setup: Init: UDP"_s,
        u"Feedmill: Setup: Init: Convert"_s,
        u"Feedmill: Setup: Init: InitDirectXOut"_s,
    };
    EXPECT_EQ(steps, expected);

    FrmSetup::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Station 57 skips the audio outputs, so the last of the seven steps is missing and mid(0, 6)
    // keeps the other six.
    Lib_Site::PbTParametresSite.identityNo = 57;
    steps = splashTexts([] { FrmSetup::instance(); });
    EXPECT_EQ(steps, expected.mid(0, 6)) << "no audio outputs for station 57";

    FrmSetup::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Lib_Public::PbBMsgInitAffiche = false;
    // The marker text shows that the load leaves the label alone when the splash is off; the empty
    // list shows that it does not run pending events either.
    FrmMsg::instance()->LabelMsgInit->setText(u"avant"_s);
    steps = splashTexts([] { FrmSetup::instance(); });
    EXPECT_TRUE(steps.isEmpty()) << "no pending events run between the steps";
    EXPECT_EQ(FrmMsg::instance()->LabelMsgInit->text(), u"avant"_s);
}

TEST_F(FrmSetupTest, ValueListsHoldTheirEntries) {
    FrmSetup* w = FrmSetup::instance();
    struct Case {
        FrmSetup::ComboBox* list;
        int count;
        int chosen;
    };
    const Case cases[] = {
        {w->ComboEmissionLangue, 96, 33},    {w->ComboEmissionEncodage, 116, 108},
        {w->ComboArticleType, 9, 2},         {w->ComboPodcastSonFormat, 4, 0},
        {w->ComboPodCastSonFrequence, 2, 0}, {w->ComboPodCastSonBitRate, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list->objectName().toStdString());
        EXPECT_EQ(c.list->ListCount(), c.count);
        EXPECT_EQ(c.list->ListIndex(), c.chosen);
    }
    EXPECT_EQ(w->ComboEmissionLangue->List(45), u"Greek: El"_s);
    EXPECT_EQ(w->ComboEmissionLangue->List(90), u"Spanish (Venezuela)es-ve"_s);
    EXPECT_EQ(w->ComboEmissionLangue->List(95), u"Ukranian: uk"_s);
    EXPECT_EQ(w->ComboEmissionEncodage->List(42), u"IBM EBCDIC (Finland-Sweden)"_s);
    EXPECT_EQ(w->ComboEmissionEncodage->List(43), u"IBM EBCDIC (Finland-Sweden-Euro)"_s);
    // Entries 43 and 44 hold the same text, and both must stay. Dropping one would move every
    // later entry up, including the default at 108, and saved positions would then point to other
    // encodings.
    EXPECT_EQ(w->ComboEmissionEncodage->List(44), w->ComboEmissionEncodage->List(43));
    EXPECT_EQ(w->ComboEmissionEncodage->List(56), u"IBM EBCDIC (Japanese and Japanese Kaakana)"_s);
    EXPECT_EQ(w->ComboArticleType->List(8), u"image/gif"_s);
    EXPECT_EQ(w->ComboPodCastSonBitRate->List(5), u"320"_s);

    // A second fill holds the same entries; the only choice it makes is the default.
    w->ComboEmissionEncodage->setListIndex(44);
    QSignalSpy clicks(w->ComboEmissionEncodage, &FrmSetup::ComboBox::Click);
    std::vector<int> seen;
    QObject::connect(w->ComboEmissionEncodage, &FrmSetup::ComboBox::Click, w,
                     [&] { seen.push_back(w->ComboEmissionEncodage->ListIndex()); });
    w->InitGeneralComboEncodage(*w->ComboEmissionEncodage);
    EXPECT_EQ(w->ComboEmissionEncodage->ListCount(), 116);
    EXPECT_EQ(seen, (std::vector<int>{108})) << "emptied silently, then the default";
    Lib_Public::PbBSetupModifGeneral = false;
    // As 43 and 44 read alike, only the stored number tells which one was chosen, so the save has
    // to take the position and not look the text up.
    w->ComboEmissionEncodage->setListIndex(43);
    w->SaveSettings();
    EXPECT_EQ(ini(u"Radio"_s, u"Encodage"_s), u"43"_s);
}

// The list here is a fresh one outside the window, so nothing was chosen in it before. Adding the
// entries must raise no click; the single one comes from choosing entry 33 at the end.
TEST_F(FrmSetupTest, FillChoosesNothingBeforeItsDefault) {
    FrmSetup* w = FrmSetup::instance();
    FrmSetup::ComboBox list;
    std::vector<int> chosen;
    QObject::connect(&list, &FrmSetup::ComboBox::Click,
                     [&] { chosen.push_back(list.ListIndex()); });
    w->InitGeneralComboLangue(list);
    EXPECT_EQ(chosen, std::vector<int>{33});
}

// Neither -1 nor 8 stops the lists from being filled: the error is logged and the work goes on.
// Emptying the list first makes the count of 4 prove a real fill. The log is checked once after
// both rounds, so it does not tell which zone caused an entry.
TEST_F(FrmSetupTest, InitGeneralFillsTheListsForAnyZone) {
    FrmSetup* w = FrmSetup::instance();
    for (const int16_t zone : {int16_t{-1}, int16_t{8}}) {
        SCOPED_TRACE(zone);
        w->ComboPodcastSonFormat->Clear();
        w->InitGeneral(zone);
        EXPECT_EQ(w->ComboPodcastSonFormat->ListCount(), 4);
        EXPECT_EQ(w->ComboPodcastSonFormat->ListIndex(), 0);
    }
    EXPECT_FALSE(errorsOf(u"FrmSetup:InitGeneral"_s).isEmpty())
        << logTexts().join(u'\n').toStdString();
}

// Positions are in twips, 15 to a pixel, which is why pixel sizes are multiplied by 15: a button
// of 1035 by 375 is 69 by 25 pixels. Without the frame, the buttons sit 30 twips lower and the tab
// control is 30 taller, that is 2 pixels each.
TEST_F(FrmSetupTest, ButtonsAndOuterTabsFollowTheLooksFrame) {
    FrmSetup* w = FrmSetup::instance();
    EXPECT_EQ(common::twips::outerHeight(w), 6915);
    struct Case {
        int32_t cadre;
        int top;
        int height;
    };
    for (const Case& c : {Case{1, 6015, 5955}, Case{0, 6045, 5985}}) {
        SCOPED_TRACE(c.cadre);
        Lib_Look::PbLCadreLook = c.cadre;
        // Changing the look's frame value does not lay the window out by itself, so the resize
        // handler is called directly.
        w->Form_Resize();
        EXPECT_EQ(SftTabs::top(w->CommandFermer), c.top);
        EXPECT_EQ(SftTabs::top(w->CommandSave), c.top);
        EXPECT_EQ(SftTabs::left(w->CommandSave), 10260);
        EXPECT_EQ(SftTabs::left(w->CommandFermer), 11340);
        EXPECT_EQ(w->CommandFermer->width() * 15, 1035);
        EXPECT_EQ(w->CommandFermer->height() * 15, 375);
        EXPECT_EQ(w->SftTabsOptions->height() * 15, c.height);
    }
    EXPECT_TRUE(w->CommandFermer->isDefault());

    // Too small for the tab control: height 0, nothing fails.
    w->show();
    const testsupport::SizeUnlocked unlocked(w);
    w->resize(w->width(), 20);
    EXPECT_EQ(w->SftTabsOptions->height(), 0);
    EXPECT_TRUE(errorsOf(u"FrmSetup:Form_Resize"_s).isEmpty());

    // Minimised, nothing moves.
    w->resize(w->width(), 437);
    const QRect before = w->CommandFermer->geometry();
    w->setWindowState(Qt::WindowMinimized);
    w->resize(w->width(), 300);
    EXPECT_EQ(w->CommandFermer->geometry(), before);
}

// The shape keeps a margin inside its tab control: 60 twips on the left and right, which makes the
// 120 taken off the width, and 360 above plus 60 below, which makes the 420 taken off the height.
TEST_F(FrmSetupTest, BackgroundShapeFollowsEveryPageChange) {
    FrmSetup* w = FrmSetup::instance();
    w->show();
    struct Case {
        FrmSetup::SftTabs* tabs;
        FrmSetup::Shape* shape;
    };
    const Case cases[] = {{w->SftTabsOptions, w->ShapeFond[0]},
                          {w->SftTabsPeripheriques, w->ShapeFond[1]},
                          {w->SftTabsConvert, w->ShapeFond[2]},
                          {w->SftTabsGeneral, w->ShapeFond[3]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabs->objectName().toStdString());
        // The inner tab controls sit on outer pages, the devices on 2 and the conversion on 3. The
        // outer page is brought up first, because controls on a hidden page are moved to negative
        // positions and could not be measured.
        w->SftTabsOptions->setCurrentPage(c.tabs == w->SftTabsPeripheriques ? 2
                                          : c.tabs == w->SftTabsConvert     ? 3
                                                                            : 0);
        for (int page = c.tabs->pageCount() - 1; page >= 0; --page) {
            // The tab control is made 15 pixels narrower and 3 lower before each page change, so a
            // shape that kept its old size would fail the two size checks.
            c.tabs->resize(c.tabs->width() - 15, c.tabs->height() - 3);
            c.tabs->setCurrentPage(page);
            if (page == 0) {
                EXPECT_EQ(SftTabs::left(c.shape), 60);
                EXPECT_EQ(SftTabs::top(c.shape), 360);
            }
            EXPECT_EQ(c.shape->width() * 15, c.tabs->width() * 15 - 120);
            EXPECT_EQ(c.shape->height() * 15, c.tabs->height() * 15 - 420);
        }
    }
    w->SftTabsOptions->setCurrentPage(4);
    EXPECT_EQ(SftTabs::top(w->TexteFTPServeur[0]), 720);
    // The FTP rows are 420 twips apart, so row 11 starts at 720 + 4620 = 5340.
    EXPECT_EQ(SftTabs::top(w->TexteFTPServeur[11]), 720 + 11 * 420);
    EXPECT_EQ(SftTabs::left(w->TexteFTPDossier[3]), 6960);
    EXPECT_EQ(w->TexteFTPDossier[3]->width() * 15, 3315);
    EXPECT_LT(SftTabs::top(w->TexteNomRadio), 0) << "its page is hidden";
    EXPECT_LT(SftTabs::left(w->CheckUDPInActif[0]), 0);
}

// The most frequent colour of a page, as its window shows it, where none of its controls lies:
// its own background.
QColor fondDePage(QWidget* window, QWidget* page) {
    // The picture is taken from the window and not from the page, so that it includes whatever is
    // painted behind the page. Widget coordinates serve directly as image coordinates, which agree
    // at a device pixel ratio of 1.
    const QImage image = window->grab().toImage();
    const QList<QWidget*> children = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QHash<QRgb, int> counts;
    for (int y = 0; y < page->height(); ++y) {
        for (int x = 0; x < page->width(); ++x) {
            const QPoint point(x, y);
            const bool covered = std::any_of(children.begin(), children.end(), [&](QWidget* w) {
                return w->isVisible() && w->geometry().contains(point);
            });
            const QPoint insideWindow = page->mapTo(window, point);
            // A page may reach beyond its window, so points outside the image are skipped before
            // the pixel is read.
            if (!covered && image.rect().contains(insideWindow)) {
                ++counts[image.pixel(insideWindow)];
            }
        }
    }
    QRgb fond = 0;
    // Starting at -1 lets the first colour win even with a low count, and marks the case where no
    // point was free: an invalid colour is then returned, which matches no real background by
    // mistake.
    int plus = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > plus) {
            fond = it.key();
            plus = it.value();
        }
    }
    return plus < 0 ? QColor() : QColor(fond);
}

TEST_F(FrmSetupTest, EveryPageShowsTheBackgroundShapesColourBehindItsControls) {
    FrmSetup* w = FrmSetup::instance();
    w->show();
    w->SftTabsOptions->setCurrentPage(0);
    const QColor fond = w->ShapeFond[0]->fillColor();
    for (int page = 1; page < w->SftTabsOptions->pageCount(); ++page) {
        SCOPED_TRACE(w->SftTabsOptions->tabText(page).toStdString());
        w->SftTabsOptions->setCurrentPage(page);
        // Lets the work queued by the page change finish before the window is grabbed. The colours
        // are compared by name so that a failure prints readable values.
        QCoreApplication::processEvents();
        EXPECT_EQ(fondDePage(w, w->SftTabsOptions->page(page)).name().toStdString(),
                  fond.name().toStdString());
    }
}

TEST_F(FrmSetupTest, TheConverterVersionSitsAtTheBottomOfConvertBesideItsValue) {
    FrmSetup* w = FrmSetup::instance();
    w->show();
    w->SftTabsOptions->setCurrentPage(3);
    QLabel* label = w->LabelConvertVersion[0];
    QLabel* versionValue = w->LabelConvertVersion[1];
    ASSERT_TRUE(label->isVisible());
    ASSERT_TRUE(versionValue->isVisible());
    EXPECT_EQ(label->text(), u"Version du moteur de conversion:"_s);
    // Below the conversion effects, inside the page's visible area.
    const QRect page = label->parentWidget()->rect();
    EXPECT_GE(label->geometry().top(), w->SftTabsConvert->geometry().bottom());
    EXPECT_TRUE(page.contains(label->geometry())) << label->geometry().bottom();
    EXPECT_TRUE(page.contains(versionValue->geometry()));
    // The value on the same row, right after the caption, which it does not cover.
    EXPECT_EQ(versionValue->geometry().top(), label->geometry().top());
    // The caption's end is measured from its drawn text and not from the label's width, so a
    // caption too long for its label would be caught running into the value.
    EXPECT_GE(versionValue->geometry().left(),
              label->geometry().left() + label->fontMetrics().horizontalAdvance(label->text()));
    EXPECT_FALSE(versionValue->text().isEmpty());
}

// The observer records what reaches the main window's key entry. F5 has key code 116, and the
// shift value adds 1 for Shift and 2 for Ctrl, giving 3. The release is not recorded as a key, but
// its modifiers still update the shared state: Alt is on, and the Shift of the earlier press is
// off again.
TEST_F(FrmSetupTest, KeysReachTheMainWindowsKeyboardEntry) {
    Frm_Main* main = Frm_Main::instance();
    std::vector<std::pair<int16_t, int16_t>> keys;
    Frm_Main::KeyboardObserver::Guard observer(
        [&](int16_t code, int16_t shift) { keys.emplace_back(code, shift); });
    FrmSetup* w = FrmSetup::instance();
    w->show();
    // A widget gets the application's focus only in the active window, so the window is activated
    // before setFocus().
    QApplication::setActiveWindow(w);
    w->TexteNomRadio->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w->TexteNomRadio);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(w->TexteNomRadio, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::AltModifier, u"a"_s);
    QApplication::sendEvent(w->TexteNomRadio, &release);
    EXPECT_EQ(keys, (std::vector<std::pair<int16_t, int16_t>>{{116, 3}}));
    EXPECT_TRUE(Lib_Main::PbBToucheAlt);
    EXPECT_FALSE(Lib_Main::PbBToucheShift);
    main->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Only the exact value "1" shows the button; unset, empty and "0" all hide it. The program folder
// must be the same in each mode.
TEST_F(FrmSetupTest, TestButtonOnlyInDevelopmentMode) {
    const char* const values[] = {nullptr, "0", "", "1"};
    for (const char* value : values) {
        SCOPED_TRACE(value == nullptr ? "unset" : value);
        if (value == nullptr) {
            qunsetenv("TARVIK_DEVELOPMENT_MODE");
        } else {
            qputenv("TARVIK_DEVELOPMENT_MODE", value);
        }
        // The variable is read in this call, so it has to run after the environment has changed
        // and before the options window is loaded.
        Frm_Main::instance()->Form_Initialize();
        FrmSetup* w = FrmSetup::instance();
        EXPECT_EQ(!w->CommandTest->isHidden(), value != nullptr && QByteArray(value) == "1");
        EXPECT_EQ(Lib_Public::PbSDossierProgramme, u"C:\\Tarvik\\"_s);
        FrmSetup::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The environment belongs to the whole process, so the variable is removed before other tests
    // run.
    qunsetenv("TARVIK_DEVELOPMENT_MODE");
    Frm_Main::instance()->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(FrmSetupTest, EveryOuterPageIsDrawnAndPasswordsShowStars) {
    FrmSetup* w = FrmSetup::instance();
    w->TexteFTPServeur[0]->setText(u"ftp.radio.example"_s);
    w->TexteFTPPW[0]->setText(u"TopSecret"_s);
    w->show();
    for (int page = 0; page < w->SftTabsOptions->pageCount(); ++page) {
        SCOPED_TRACE(page);
        w->SftTabsOptions->setCurrentPage(page);
        const QImage image = w->grab().toImage();
        const QString file = site.root() + u"/page"_s + QString::number(page) + u".png"_s;
        ASSERT_TRUE(image.save(file));

        QSet<QRgb> colours;
        // Every third pixel in both directions is enough here: a page drawn without its controls
        // would show very few colours, and more than three are asked for.
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3) {
                colours.insert(image.pixel(x, y));
            }
        }
        EXPECT_GT(colours.size(), 3) << "the page shows its controls";
    }
    // One star for each of the nine letters. Masking affects the display only: Text() must still
    // return the password, since that is what gets saved.
    EXPECT_EQ(w->TexteFTPPW[0]->displayText(), u"*********"_s);
    EXPECT_EQ(w->TexteFTPPW[0]->Text(), u"TopSecret"_s);
}

// The window's list is a copy of the log list. It is refreshed when the page is shown and then by
// a timer, not at each new line, so that logging stays cheap while the page is open.
TEST_F(FrmSetupTest, LogPageShowsTheLogListWhileVisible) {
    FrmSetup* w = FrmSetup::instance();
    Lib_Public::TraceLog(-1, -1, -1, u"ligne une"_s, false, false);
    EXPECT_EQ(w->ListeLog->count(), 0) << "not shown: not copied";
    w->show();
    w->SftTabsOptions->setCurrentPage(5);
    const int shown = w->ListeLog->count();
    EXPECT_EQ(shown, common::logControls().ListeLog.size());
    EXPECT_TRUE(w->ListeLog->item(shown - 1)->text().endsWith(u"ligne une"_s));
    Lib_Public::TraceLog(-1, -1, -1, u"ligne deux"_s, false, false);
    EXPECT_EQ(w->ListeLog->count(), shown) << "never per line";
    QTimer::singleShot(1100, [] {});
    // Waits for the timer without a fixed delay: the loop ends as soon as the new line appears and
    // gives up after 30 rounds. Each round sleeps 50 ms, so the timer has at least 1.5 seconds.
    for (int i = 0; i < 30 && w->ListeLog->count() == shown; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    EXPECT_EQ(w->ListeLog->count(), shown + 1) << "the timer refreshes it";

    EXPECT_EQ(w->CheckDebugEcran->Value(), 0);
    // The box mirrors the log's own debug switch and is disabled, so it shows the state but cannot
    // be used to change it.
    common::logControls().CheckDebugEcran.setValue(true);
    EXPECT_EQ(w->CheckDebugEcran->Value(), 1);
    EXPECT_FALSE(w->CheckDebugEcran->isEnabled());
}

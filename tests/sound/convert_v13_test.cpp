// The command-line conversion: the converter's arguments from the request and the options
// window's effects, and a result that says whether the converter really wrote the target.
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <cerrno>
#include <csignal>

#include <gtest/gtest.h>
#include <sys/types.h>

#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/paths.h"
#include "scoped_env.h"
#include "sound/convert_v13.h"
#include "sound_fixture.h"

using namespace Qt::StringLiterals;
using soundtest::SoundTest;
using testsupport::ScopedEnv;

namespace {

const QString kSource = u"D:\\Sons\\Jingle 1.s48"_s;
const QString kCible = u"C:\\Out\\Jingle 1.mp3"_s;
constexpr int16_t kZone = 2;

QString trimDefaut(int n) {
    return u"-dspeffect%1=Trim Silence= -nobegin -noend -digsilence -dbsilence={qt}-50{qt} "
           "-threshold={qt}100{qt}"_s.arg(n);
}
QString normalisation(int n, const QString& mode, const QString& fixe = u"0"_s) {
    return u"-dspeffect%1=Volume Normalize=%2 -maxamp={qt}8{qt} -desiredb={qt}0{qt} "
           "-adapt_wnd={qt}6000{qt} -fixed={qt}%3{qt}"_s.arg(n)
               .arg(mode.isEmpty() ? QString() : u" -mode={qt}"_s + mode + u"{qt}"_s, fixe);
}

} // namespace

class ConvertSonV13Test : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        QDir().mkpath(site.native(u"C:\\Out\\"_s));
        enregistrement = site.root() + u"/arguments.txt"_s;
    }

    bool convertir(const QString& format = u"mp3"_s, const QString& source = kSource,
                   const QString& cible = kCible, bool attente = true) const {
        return main->ConvertSonV13(kZone, convertisseur, format, 44100, 128, source, cible,
                                   attente);
    }
    // The arguments that the fake converter received.
    QStringList recus() const {
        QFile f(enregistrement);
        if (!f.open(QIODevice::ReadOnly)) {
            return {u"<not started>"_s};
        }
        QStringList lignes = QString::fromUtf8(f.readAll()).split(u'\n');
        lignes.removeLast();
        return lignes;
    }
    QStringList attendus(const QStringList& effets, const QString& convertTo = u"mp3 (Lame)"_s,
                         const QString& source = kSource, const QString& cible = kCible) const {
        return QStringList{u"-infile="_s + source, u"-outfile="_s + cible}
               << effets
               << QStringList{u"-convert_to="_s + convertTo, u"-freq=44100"_s, u"-b=128"_s,
                              u"-c=2"_s};
    }

    const QString convertisseur =
        platform::win::fromNativePath(QStringLiteral(FEEDMILL_FAKE_CONVERTER));
    QString enregistrement;
};

TEST_F(ConvertSonV13Test, ArgumentsFollowTheRequestAndTheEffects) {
    ScopedEnv record("FAKE_CONVERTER_RECORD", enregistrement.toUtf8());
    const QString bizarre = u"D:\\Sons\\a \"b\"; c.s48"_s;
    struct Case {
        const char* name;
        std::function<void(FrmSetup&)> regler;
        QString format;
        QString source;
        QStringList effets;
        QString convertTo;
    };
    const Case cases[] = {
        {"no effect", [](FrmSetup&) {}, u"mp3"_s, kSource, {}, u"mp3 (Lame)"_s},
        {"trim only",
         [](FrmSetup& s) { s.CheckEffectActif[0]->setValue(1); },
         u"mp3"_s,
         kSource,
         {trimDefaut(1)},
         u"mp3 (Lame)"_s},
        {"normalisation only",
         [](FrmSetup& s) {
             s.CheckEffectActif[1]->setValue(1);
             s.OptionEffetNormalise[0]->setChecked(true);
         },
         u"mp3"_s,
         kSource,
         {normalisation(1, u"peak"_s)},
         u"mp3 (Lame)"_s},
        {"both",
         [](FrmSetup& s) {
             s.CheckEffectActif[0]->setValue(1);
             s.CheckEffectActif[1]->setValue(1);
             s.OptionEffetNormalise[1]->setChecked(true);
         },
         u"mp3"_s,
         kSource,
         {trimDefaut(1), normalisation(2, u"rg"_s)},
         u"mp3 (Lame)"_s},
        {"both ends cut, silence below a level",
         [](FrmSetup& s) {
             s.CheckEffectActif[0]->setValue(1);
             s.CheckEffetCutDebut->setValue(1);
             s.CheckEffetCutFin->setValue(1);
             s.OptionEffetTrim[1]->setChecked(true);
         },
         u"mp3"_s,
         kSource,
         {u"-dspeffect1=Trim Silence= -dbsilence={qt}-50{qt} -threshold={qt}100{qt}"_s},
         u"mp3 (Lame)"_s},
        {"texts as typed",
         [](FrmSetup& s) {
             s.CheckEffectActif[0]->setValue(1);
             s.TexteEffetCutSeuil[0]->setText(QString());
             s.TexteEffetCutSeuil[1]->setText(u" 1e2"_s);
         },
         u"mp3"_s,
         kSource,
         {u"-dspeffect1=Trim Silence= -nobegin -noend -digsilence -dbsilence={qt}{qt} "
          "-threshold={qt} 1e2{qt}"_s},
         u"mp3 (Lame)"_s},
        {"fixed gain at -12",
         [](FrmSetup& s) {
             s.CheckEffectActif[1]->setValue(1);
             s.OptionEffetNormalise[3]->setChecked(true);
             s.SliderEffetNormalisation[1]->setValue(-12);
         },
         u"mp3"_s,
         kSource,
         {normalisation(1, u"fixed"_s, u"-12"_s)},
         u"mp3 (Lame)"_s},
        {"no mode",
         [](FrmSetup& s) { s.CheckEffectActif[1]->setValue(1); },
         u"mp3"_s,
         kSource,
         {normalisation(1, QString())},
         u"mp3 (Lame)"_s},
        {"MP3 unchanged", [](FrmSetup&) {}, u"MP3"_s, kSource, {}, u"MP3"_s},
        {"ogg unchanged", [](FrmSetup&) {}, u"ogg"_s, kSource, {}, u"ogg"_s},
        {"mono still two channels",
         [](FrmSetup& s) { s.CheckConvertMono->setValue(1); },
         u"mp3"_s,
         kSource,
         {},
         u"mp3 (Lame)"_s},
        {"blanks, quotes and semicolons", [](FrmSetup&) {}, u"mp3"_s, bizarre, {}, u"mp3 (Lame)"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrmSetup::unload();
        setup = FrmSetup::instance();
        c.regler(*setup);
        QFile::remove(enregistrement);
        convertir(c.format, c.source);
        EXPECT_EQ(recus(), attendus(c.effets, c.convertTo, c.source));
    }
}

TEST_F(ConvertSonV13Test, TheDefaultRequestRendersAsTheConvertersLine) {
    const QStringList arguments =
        sound::argumentsV13(sound::effectsOf(*setup), u"mp3"_s, 44100, 128, kSource, kCible);
    EXPECT_EQ(
        sound::renderCommandLine(u"C:\\Program Files\\dBpowerAMP\\CoreConverter.exe"_s, arguments),
        u"C:\\Program Files\\dBpowerAMP\\CoreConverter.exe -infile=\"D:\\Sons\\Jingle "
        "1.s48\" -outfile=\"C:\\Out\\Jingle 1.mp3\" -convert_to=\"mp3 (Lame)\" "
        "-freq=\"44100\" -b=\"128\" -c=\"2\""_s);
    setup->CheckEffectActif[0]->setValue(1);
    EXPECT_TRUE(
        sound::renderCommandLine(u"C"_s, sound::argumentsV13(sound::effectsOf(*setup), u"mp3"_s,
                                                             44100, 128, kSource, kCible))
            .contains(u" -outfile=\"C:\\Out\\Jingle 1.mp3\" -dspeffect1=\"Trim Silence= -nobegin "
                      "-noend -digsilence -dbsilence={qt}-50{qt} -threshold={qt}100{qt}\" "
                      "-convert_to=\"mp3 (Lame)\""_s));
}

TEST_F(ConvertSonV13Test, AWrittenTargetIsASuccessLoggedWithTheZone) {
    ScopedEnv ecrire("FAKE_CONVERTER_WRITE", site.native(kCible).toUtf8());
    EXPECT_TRUE(convertir());
    const QStringList lignes = logLines();
    const QString colonnes = testsupport::logColumns(kZone);
    EXPECT_TRUE(lignes.contains(colonnes + u"Convert: Start: "_s + kCible))
        << lignes.join(u'\n').toStdString();
    EXPECT_TRUE(lignes.contains(colonnes + u"Convert: End"_s)) << lignes.join(u'\n').toStdString();
    EXPECT_FALSE(lignes.join(u'\n').contains(u"Err:"_s)) << lignes.join(u'\n').toStdString();
}

TEST_F(ConvertSonV13Test, FailuresAreReportedWithTheirCause) {
    const QString cibleNative = site.native(kCible);
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, QByteArray>> env;
        bool ancienne;
        bool convertisseurAbsent;
        QString incident;
        bool fin;
    };
    const Case cases[] = {
        {"exit code",
         {{"FAKE_CONVERTER_EXIT", "3"},
          {"FAKE_CONVERTER_ERROR", "Erreur: format inconnu"},
          {"FAKE_CONVERTER_WRITE", cibleNative.toUtf8()}},
         false,
         false,
         u"Err: Convert: Converter exit code 3: Erreur: format inconnu"_s,
         true},
        {"no target",
         {},
         false,
         false,
         u"Err: Convert: Target file missing or empty: "_s + kCible,
         true},
        {"older target untouched",
         {},
         true,
         false,
         u"Err: Convert: Target file not written: "_s + kCible,
         true},
        {"missing converter",
         {},
         false,
         true,
         u"Err: Convert: Converter not started: C:\\Absent\\CoreConverter.exe"_s,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(cibleNative);
        if (c.ancienne) {
            QFile f(cibleNative);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old sound");
            f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                          QFileDevice::FileModificationTime);
        }
        std::vector<std::unique_ptr<ScopedEnv>> env;
        for (const auto& [nom, valeur] : c.env) {
            env.push_back(std::make_unique<ScopedEnv>(nom, valeur));
        }
        clearLog();
        const bool resultat = c.convertisseurAbsent
                                  ? main->ConvertSonV13(kZone, u"C:\\Absent\\CoreConverter.exe"_s,
                                                        u"mp3"_s, 44100, 128, kSource, kCible, true)
                                  : convertir();
        EXPECT_FALSE(resultat);
        EXPECT_TRUE(incident(c.incident)) << logLines().join(u'\n').toStdString();
        EXPECT_TRUE(logged(c.incident));
        EXPECT_EQ(logged(u"Convert: End"_s), c.fin);
        if (c.ancienne) {
            EXPECT_EQ(site.readFile(kCible), QByteArray("old sound"));
        }
    }
}

TEST_F(ConvertSonV13Test, ATimeOutStopsTheConverter) {
    const QString pidFile = site.root() + u"/pid.txt"_s;
    ScopedEnv dormir("FAKE_CONVERTER_SLEEP_MS", "60000");
    ScopedEnv pid("FAKE_CONVERTER_PID", pidFile.toUtf8());
    uint32_t ticks = 1000;
    platform::win::clock::setTickSource([&ticks] { return ticks; });
    // The wait runs window events: this timer moves the clock past 15 minutes meanwhile.
    QTimer::singleShot(300, [&ticks] { ticks += 900001; });
    QElapsedTimer duree;
    duree.start();
    EXPECT_FALSE(convertir());
    EXPECT_LT(duree.elapsed(), 20000);
    EXPECT_TRUE(logged(u"Convert: End"_s)) << rawLogLines().join(u'\n').toStdString();
    EXPECT_TRUE(incident(u"Err: Convert: Time-out after 900000 ms, converter stopped: "_s + kCible))
        << logLines().join(u'\n').toStdString();
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto id = static_cast<pid_t>(f.readAll().trimmed().toInt());
    ASSERT_GT(id, 0);
    EXPECT_EQ(::kill(id, 0), -1) << "the converter still runs";
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(ConvertSonV13Test, WithoutTheWaitItReturnsOnceStarted) {
    ScopedEnv dormir("FAKE_CONVERTER_SLEEP_MS", "3000");
    ScopedEnv ecrire("FAKE_CONVERTER_WRITE", site.native(kCible).toUtf8());
    QElapsedTimer duree;
    duree.start();
    EXPECT_TRUE(convertir(u"mp3"_s, kSource, kCible, false));
    EXPECT_LT(duree.elapsed(), 2500);
    EXPECT_TRUE(logged(u"Convert: Start: "_s + kCible));
    EXPECT_FALSE(logged(u"Convert: End"_s));
    EXPECT_FALSE(QFile::exists(site.native(kCible))) << "the converter still runs";
}

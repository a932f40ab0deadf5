/*
 * Builds a complete small demo installation on disk: INI files, skins, sounds with tags, pictures,
 * a note and the Btrieve data files with their records. build() is the driver; the constant tables
 * of artists, titles, shows and episodes feed both the sound makers and the functions that turn
 * rows into fixed-width record images. Order matters, because sounds are converted from title
 * sounds, tags take pictures from files, and episode records hold the size of the finished sound.
 * Paths are kept in Windows form and mapped with toNativePath() where Qt or ffmpeg touches the
 * disk. Failures travel as text, an empty string meaning success.
 */
#include "demo_site.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <optional>
#include <utility>
#include <vector>

#include "common/date_vb.h"
#include "common/errors.h"
#include "database/btr_creation.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_buffers_catalogue.h"
#include "platform/btrieve/btrcall.h"
#include "platform/converter/conversion_job.h"
#include "platform/tags/tag_component.h"
#include "platform/win/ansi.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "platform/win/whole_file.h"
#include "sound/convert_v13.h"
#include "sound/level_profile.h"
#include "sound/nom_fichier_son.h"
#include "tags/tag_fields.h"
#include "tags/tag_sources.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;

namespace demosite {
namespace {

// The folder constants end in a backslash because file names are appended to them by plain
// concatenation.
const QString kConfig = u"C:\\Tarvik\\Config\\"_s;
const QString kData = u"C:\\TK_Data\\"_s;
const QString kMusic = u"C:\\TK_Sons\\Musique\\"_s;
const QString kJingles = u"C:\\TK_Sons\\Jingles\\"_s;
// The local sound folder of base 0 (the options window's default "Dossier des sons").
const QString kLocalSounds = u"C:\\Tarvik\\Local\\Serveur_Sons\\Feedmill\\00\\"_s;
// Must stay above kImageJournal, which is built from it: the constants of one source file are
// initialised in the order of their definitions.
const QString kImages = u"C:\\Tarvik\\Local\\Images\\"_s;
const QString kSiteWeb = u"http://radio.example/"_s;

// The files the start opens besides the podcast files, which the opening creates itself.
constexpr int16_t kFichiers[] = {0, 20, 21, 22, 24, 26, 27, 28, 29, 43, 44, 45};

using KeyValues = std::vector<std::pair<QString, QString>>;
// Keys are a sequence of pairs rather than a map, so they reach the INI document in the order they
// are written in the tables below.
struct Section {
    QString name;
    KeyValues keys;
};

// Writes the sections through the program's INI document, whole.
bool writeIni(const QString& windowsPath, const std::vector<Section>& sections, QString& error) {
    // Starts from a fresh document and does not read a file already at the path, so the sections
    // passed in must be the whole intended content.
    platform::win::profile::IniDocument ini;
    for (const Section& s : sections) {
        // Called before the keys so that a section with an empty key list is still handed to the
        // document; the inner loop would not mention it.
        ini.ensureSection(s.name);
        for (const auto& [key, valeur] : s.keys) {
            ini.setValue(s.name, key, valeur);
        }
    }
    // The error text names the mapped native path, the one that was really written to, not the
    // Windows path of the caller.
    const QString path = platform::win::toNativePath(windowsPath);
    // The result of mkpath() is not looked at here; the write that follows is what reports a
    // failure to the caller.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (const auto failure = platform::win::commitWholeFile(path, ini.bytes())) {
        error = u"cannot write "_s + path + u": "_s + failure->cause;
        return false;
    }
    return true;
}

// Pads with zeros on the left to at least four digits: 8 gives "0008" and 940 gives "0940". A
// longer number such as 12345 is kept whole, not cut. Values are expected to be zero or more,
// since the zeros would go before a minus sign.
QString number4(int32_t v) {
    return QString::number(v).rightJustified(4, u'0');
}

// Turns one row of the program's file table into the text form that file creation takes. The
// number is used directly as the index into the table, so it must be a valid, non-negative row;
// build() calls db::InitGeneralData() before the first use.
db::CreationDescription descriptionOf(int16_t noFichier) {
    const db::TStructureFichierBTR& row =
        db::PbTStructureFichierBTR[static_cast<size_t>(noFichier)];
    db::CreationDescription d;
    d.Fichier = row.Fichier.trimmed();
    d.Dossier = row.Dossier;
    d.Lng_Enregistrement = number4(row.Lng_Enregistrement);
    d.Lng_Page = QString::number(row.Lng_Page);
    d.Nb_Cle = QString::number(row.Nb_Cle);
    // A key's place in the array is its key number, so unused slots (length 0) are left as empty
    // strings instead of closing the gap. A slot with position 1, length 8 and flags 2 becomes
    // "POS:0001 LNG:0008 FLG:0002".
    for (size_t k = 0; k < d.Cle.size(); ++k) {
        const db::TCleFichierBTR& c = row.Cle[k];
        if (c.Lng > 0) {
            d.Cle[k] = u"POS:"_s + number4(c.Pos) + u" LNG:"_s + number4(c.Lng) + u" FLG:"_s +
                       number4(c.Flg);
        }
    }
    return d;
}

// Gives the INI section that describes a data file, named by its number in three digits: file 22
// becomes "FIC_Vedi022". The label comes from the table, while lengths, page size and keys come
// from the same description the file is created with, so the two cannot disagree.
Section sectionOf(int16_t noFichier, const db::CreationDescription& d) {
    const db::TStructureFichierBTR& row =
        db::PbTStructureFichierBTR[static_cast<size_t>(noFichier)];
    Section s{u"FIC_Vedi"_s + QString::number(noFichier).rightJustified(3, u'0'),
              {{u"Libelle"_s, row.Libelle},
               {u"Fichier"_s, d.Fichier},
               {u"Dossier"_s, d.Dossier},
               {u"Compression"_s, u"N"_s},
               {u"Lng_Enregistrement"_s, d.Lng_Enregistrement},
               {u"Lng_Page"_s, d.Lng_Page},
               {u"Nb_Cle"_s, d.Nb_Cle}}};
    // Unused key slots are skipped but the others keep their index, in two digits: slot 0 is
    // written as "CLE_00". If slot 1 were empty, slot 2 would still be "CLE_02".
    for (size_t k = 0; k < d.Cle.size(); ++k) {
        if (!d.Cle[k].isEmpty()) {
            s.keys.emplace_back(u"CLE_"_s + QString::number(k).rightJustified(2, u'0'), d.Cle[k]);
        }
    }
    return s;
}

// Inserts records into a created file; `createdPath` is the path the creation gave.
bool insert(const QString& createdPath, int32_t recordLength, const std::vector<QByteArray>& images,
            QString& error) {
    // The position block is Btrieve's handle on the open file. The same block has to go through
    // the open, the inserts and the close, so it lives for the whole function.
    platform::btrieve::PositionBlock bloc{};
    QByteArray data(recordLength, '\0');
    int32_t lng = recordLength;
    // For an open, the key buffer carries the file's path, in the ANSI code page, instead of a key
    // value.
    QByteArray key = platform::win::toAnsi(createdPath);
    if (const int16_t s = BTRCALL(op::Open, bloc, data, lng, key, 255, 0); s != 0) {
        error = u"open %1: status %2"_s.arg(createdPath).arg(s);
        return false;
    }
    bool ok = true;
    for (const QByteArray& image : images) {
        // Brings the image to exactly the record length: a longer one is cut, a shorter one is
        // filled up with zero bytes. With a length of 100, an image of 80 bytes gets 20 zero bytes
        // at its end.
        QByteArray record = image.left(recordLength);
        record.resize(recordLength, '\0');
        // Btrieve takes the data length by reference and may change it, so it is set again before
        // every insert; the key buffer is renewed for the same reason.
        lng = recordLength;
        QByteArray k(255, '\0');
        if (const int16_t s = BTRCALL(op::Insert, bloc, record, lng, k, 255, 0); s != 0) {
            error = u"insert into %1: status %2"_s.arg(createdPath).arg(s);
            // The first refused record ends the loop, but the function goes on to the close
            // instead of returning, so the file is not left open. Records inserted before it stay
            // in the file.
            ok = false;
            break;
        }
    }
    QByteArray noData;
    lng = 0;
    QByteArray k;
    // The status of the close is dropped on purpose: the result and the error text are those of
    // the inserts.
    static_cast<void>(BTRCALL(op::Close, bloc, noData, lng, k, 0, 0));
    return ok;
}

// The artists: code and name; the second name is the name in capitals.
constexpr std::pair<const char16_t*, const char16_t*> kArtistes[] = {
    {u"00001", u"Édith Piaf"},
    {u"00002", u"Jacques Brel"},
    {u"00003", u"Françoise Hardy"},
    {u"00004", u"Serge Gainsbourg"},
};

// Builds one record image per artist. The image is filled with spaces first, so that whatever is
// not set afterwards is blank text rather than zero bytes.
std::vector<QByteArray> artistes() {
    std::vector<QByteArray> images;
    for (const auto& [code, name] : kArtistes) {
        db::TBtrBuf020 b;
        b.image().fill(' ');
        b.setText(db::TBtrBuf020::Code, QString::fromUtf16(code));
        b.setText(db::TBtrBuf020::Libelle, QString::fromUtf16(name));
        // QString's upper case covers accented letters too: "Édith Piaf" becomes "ÉDITH PIAF".
        // taggerAuto() derives the capitals the same way, so the tags agree with this record.
        b.setText(db::TBtrBuf020::LibelleBis, QString::fromUtf16(name).toUpper());
        images.push_back(b.image());
    }
    return images;
}

// The codes here are the ones the titles refer to in their category column; a title with a new
// category needs a row here as well.
std::vector<QByteArray> categories() {
    const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"00001", u"Chanson française"},
        {u"00002", u"Jingles"},
        {u"00003", u"Émissions"},
        {u"JIN01", u"Jingles de l'antenne"},
    };
    std::vector<QByteArray> images;
    for (const auto& [code, libelle] : rows) {
        db::TBtrBuf021 b;
        b.image().fill(' ');
        b.setText(db::TBtrBuf021::Type, u"CATEG"_s);
        b.setText(db::TBtrBuf021::Code, QString::fromUtf16(code));
        b.setText(db::TBtrBuf021::Libelle, QString::fromUtf16(libelle));
        // Character 622 of the data marks an active category.
        QString data(940, u' ');
        // Index 621 counted from zero is the 622nd character. The string is made of 940 spaces
        // beforehand, so the index exists.
        data[621] = u'O';
        b.setText(db::TBtrBuf021::Donnees, data);
        images.push_back(b.image());
    }
    return images;
}

// One title of the demo library. The rows drive the title records, the recorder records, the sound
// files and the automatic tags, so a new row appears in each of them.
struct Titre {
    const char16_t* code;
    // Code of a row in kArtistes. "00000" matches no row there, and such a title has no artist
    // name to look up.
    const char16_t* artiste;
    const char16_t* title;
    const char16_t* category;
    // Lower note of the title's chord, in hertz; trackSounds() derives the upper note from it.
    int frequency;
};

// Row "00000001" is tied to other data: the first episode links to it, and the level profile,
// picture and note are made for it. The sound folder follows the first letters of the code and not
// the category, so "00000005" lies among the music although its category is the one labelled
// "Jingles".
constexpr Titre kTracks[] = {
    {u"00000001", u"00001", u"La vie en rose", u"00001", 440},
    {u"00000002", u"00002", u"Ne me quitte pas", u"00001", 523},
    {u"00000003", u"00003", u"Tous les garçons et les filles", u"00001", 587},
    {u"00000004", u"00004", u"La javanaise", u"00001", 659},
    {u"00000005", u"00000", u"Générique du matin", u"00002", 880},
    {u"JIN00001", u"00000", u"Jingle d'ouverture", u"JIN01", 990},
};

std::vector<QByteArray> trackRecords() {
    std::vector<QByteArray> images;
    for (const Titre& t : kTracks) {
        db::TBtrBuf022 b;
        b.image().fill(' ');
        b.setText(db::TBtrBuf022::Code, QString::fromUtf16(t.code));
        b.setText(db::TBtrBuf022::CodeArtiste, QString::fromUtf16(t.artiste), 0);
        b.setText(db::TBtrBuf022::Titre, QString::fromUtf16(t.title));
        b.setText(db::TBtrBuf022::CodeCategorie, QString::fromUtf16(t.category));
        images.push_back(b.image());
    }
    return images;
}

// Runs ffmpeg quietly on `arguments`; false when it fails.
bool ffmpeg(const QString& program, const QStringList& arguments, const QString& path) {
    // The process object is local: when the wait runs out and the function returns, its destructor
    // kills an ffmpeg that is still running.
    QProcess p;
    p.start(program,
            QStringList{u"-nostdin"_s, u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} +
                arguments + QStringList{path});
    // waitForFinished() is also false when the program could not be started, so this one test
    // covers a missing program, more than 30 seconds of work, a crash and a non-zero exit code.
    // The exit code is tested last because it means something only after a normal exit.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "demo site: ffmpeg failed for %s\n", path.toUtf8().constData());
        return false;
    }
    return true;
}

// A short MP3 tone made by ffmpeg.
bool tone(const QString& program, const QString& path, int frequency, int seconds) {
    // The sine source gives one channel; "-ac 2" spreads it over two. The duration is in seconds,
    // and the path must be a native one because ffmpeg receives it unchanged.
    return ffmpeg(program,
                  {u"-f"_s, u"lavfi"_s, u"-i"_s,
                   u"sine=frequency=%1:duration=%2"_s.arg(frequency).arg(seconds), u"-ar"_s,
                   u"44100"_s, u"-ac"_s, u"2"_s, u"-b:a"_s, u"128k"_s},
                  path);
}

// The folder of a track's sound: slot 0 of the series its code's first three letters choose; the
// site's station fills only the music and jingle series.
QString trackFolder(const QString& code) {
    // The folders chosen here must agree with the music and jingle folders that
    // systemIniSections() and dossiersSuite() announce; all three use the same constants.
    return code.startsWith(u"JIN"_s) ? kJingles : kMusic;
}

// Gives a Windows path. Callers that open the file map it first, while convert() passes it on as
// it is.
QString trackSound(const QString& code) {
    return trackFolder(code) + code + u".s48"_s;
}

// The titles' sounds as the suite keeps them: "<code>.s48", MPEG-1 Layer II at 48 kHz and
// 256 kbit/s in stereo with the frames' peak values on the players' 16-bit scale, four seconds of a
// chord on the title's note.
bool trackSounds(const QString& program, QString& error) {
    // Stops at the first title that fails; the sounds made before it remain on disk.
    for (const Titre& t : kTracks) {
        const QString code = QString::fromUtf16(t.code);
        // Two sines, the note and the fifth above it. The product is taken before the integer
        // division, so 440 gives 660 and 523 gives 784 (1569 / 2, rounded down). With an amplitude
        // of 0.3 each, their sum stays within 0.6 of full scale and cannot clip.
        const QString accord =
            u"0.3*sin(2*PI*%1*t)+0.3*sin(2*PI*%2*t)"_s.arg(t.frequency).arg(t.frequency * 3 / 2);
        // The "|" separates the channels of the source, and the repeated %1 puts the same chord on
        // both. "-f mp2" names the format outright because ffmpeg cannot derive it from the
        // extension ".s48". The peak levels are widened only after ffmpeg has succeeded, since the
        // second call works on the file the first one wrote.
        if (!ffmpeg(program,
                    {u"-f"_s, u"lavfi"_s, u"-i"_s,
                     u"aevalsrc=exprs='%1|%1':s=48000:d=4"_s.arg(accord), u"-c:a"_s,
                     u"libtwolame"_s, u"-b:a"_s, u"256k"_s, u"-energy_levels"_s, u"1"_s, u"-f"_s,
                     u"mp2"_s},
                    platform::win::toNativePath(trackSound(code))) ||
            !platform::converter::widenPeakLevels(platform::win::toNativePath(trackSound(code)))) {
            error = u"cannot make the sound of the title "_s + code;
            return false;
        }
    }
    return true;
}

// The level profile that the suite's player leaves beside a title's sound (".gpx"), for the
// duration the player gives the sound.
bool trackProfile(const QString& code, QString& error) {
    namespace lp = sound::levelprofile;
    const QString son = platform::win::toNativePath(trackSound(code));
    QFile s48(son);
    if (!s48.open(QIODevice::ReadOnly)) {
        error = u"cannot read "_s + son;
        return false;
    }
    // The levels are taken from the sound padded to whole blocks. The duration given to the
    // profile is then the number of levels times the milliseconds of a block, so it counts the
    // last, partly filled block in full.
    const QByteArray levels = lp::levelsOf(lp::paddedBlocks(s48.readAll()));
    const QByteArray profile =
        lp::profile(static_cast<int32_t>(levels.size()) * lp::kMillisecondsPerBlock, levels);
    // The profile goes into the sound's own folder under the title's code, with only the extension
    // changed. A slash is used because the path is already native here.
    if (const auto failure = platform::win::commitWholeFile(
            QFileInfo(son).path() + u'/' + code + u".gpx"_s, profile)) {
        error = u"cannot write the level profile of the title "_s + code + u": "_s + failure->cause;
        return false;
    }
    return true;
}

// One recorder table row per title: its sound lies in slot 0.
std::vector<QByteArray> recorderRecords() {
    // Covers the same rows as trackRecords(), so that each title record has its recorder
    // counterpart under the same code.
    std::vector<QByteArray> images;
    for (const Titre& t : kTracks) {
        db::TBtrBuf026 b;
        b.image().fill(' ');
        b.setText(db::TBtrBuf026::Code, QString::fromUtf16(t.code));
        b.setText(db::TBtrBuf026::Lecteur, u"0"_s);
        images.push_back(b.image());
    }
    return images;
}

// The podcast content: three shows, their episodes, one image record.
struct Emission {
    // Episodes refer to their show by this code, and the show's image record and picture are tied
    // to "POD00001".
    const char16_t* code;
    const char16_t* title;
    const char16_t* subject;
    const char16_t* description;
    // Path element of the show's page address and of its upload folder: "journal" gives the folder
    // "/podcast/journal/".
    const char16_t* page;
    // As yyyyMMdd, or empty for a show without a date. datePublication() falls back on it for an
    // episode that has none.
    const char16_t* date;
    bool fluxStandard;
};

// emissionDe() returns the first row when a code is not found, so the table must not be empty.
constexpr Emission kEmissions[] = {
    {u"POD00001", u"Le Journal de l'Été", u"Actualités", u"L'actualité de l'été, chaque matin.",
     u"journal", u"20260601", true},
    {u"POD00002", u"Culture & Société", u"Culture", u"Musées, théâtre et débats de société.",
     u"culture", u"20260602", false},
    {u"POD00003", u"Économie : 5 € par jour", u"Économie",
     u"Vivre avec 5 € par jour : le budget pas à pas.", u"economie", u"", false},
};

// One episode. The row decides how its sound is made, which tags that sound gets and what its
// record says.
struct Article {
    const char16_t* code;
    const char16_t* emission;
    const char16_t* order;
    // Code of the title whose sound is converted for this episode, or empty for an episode that
    // gets a generated tone.
    const char16_t* track;
    const char16_t* title;
    const char16_t* description;
    // As yyyyMMdd, or empty. An episode linked to a title needs a date, because sonLocal() builds
    // the file name from it.
    const char16_t* date;
    bool published;
    // Pitch of the generated tone in hertz. It has no effect for an episode linked to a title,
    // such as "ART00001", whose sound is converted instead.
    int frequency;
};

// The rows are chosen to cover the cases: "ART00001" is linked to a title, "ART00007" has no date
// and is unpublished, and the others are published episodes with a tone. Each show code must exist
// in kEmissions.
constexpr Article kArticles[] = {
    {u"ART00001", u"POD00001", u"00001", u"00000001", u"Les vacances à la mer",
     u"Plages, marées et crèmes solaires.", u"20260601", true, 330},
    {u"ART00002", u"POD00001", u"00002", u"", u"L'orage d'août",
     u"Quand le ciel gronde sur la côte.", u"20260602", true, 349},
    {u"ART00003", u"POD00001", u"00003", u"", u"Festival d'été & concerts",
     u"Les scènes de l'été, de Nîmes à Brest.", u"20260603", true, 392},
    {u"ART00004", u"POD00002", u"00001", u"", u"Le musée d'Orsay",
     u"Une visite guidée des collections.", u"20260604", true, 415},
    {u"ART00005", u"POD00002", u"00002", u"", u"Théâtre : « Cyrano »",
     u"La tirade du nez, trois siècles après.", u"20260605", true, 466},
    {u"ART00006", u"POD00003", u"00001", u"", u"Le café à 2 €",
     u"Ce que coûte vraiment un expresso.", u"20260606", true, 494},
    {u"ART00007", u"POD00003", u"00002", u"", u"Épargne et crédit", u"Épargner un peu chaque mois.",
     u"", false, 523},
};

// The shows' file-name pattern (the program's default).
const QString kFormatFichierSon = u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s;
const QString kJournaliste = u"Hélène Durand"_s;
const QString kEditeur = u"Radio Tarvik Démo"_s;
// The language the options window offers by default.
const QString kLangue = u"French (France): fr-fr"_s;
// Shared by the picture's writer, the image record and the tags of the show's sounds, so that they
// speak of one file.
const QString kImageJournal = kImages + u"POD00001.jpg"_s;

// An episode's local sound. The one converted from its linked title is named by its show's
// pattern, on the episode's date, as the episode page names its conversion.
QString sonLocal(const Article& a) {
    // The one place that decides the file's name. sonsArticles() writes to it, the tagging
    // functions open it and articles() stores it and reads its size, so they must all go through
    // here.
    const QString code = QString::fromUtf16(a.code);
    // Tests the first character: the column is never null, and an empty string starts with its
    // terminator. Without a title the name is just the code, as in "ART00002.mp3".
    if (!*a.track) {
        return kLocalSounds + code + u".mp3"_s;
    }
    // For "ART00001" the pattern is filled with show "POD00001", the episode's code and 1 June
    // 2026 at midnight.
    const QDate date = QDate::fromString(QString::fromUtf16(a.date), u"yyyyMMdd"_s);
    sound::PatternValues values;
    values.emissionId = QString::fromUtf16(a.emission);
    values.articleId = code;
    return kLocalSounds +
           sound::buildSoundName(kFormatFichierSon,
                                 common::DateVb::fromQDateTime(QDateTime(date, QTime(0, 0))),
                                 values, u"mp3"_s);
}

// Converts a title's sound with this build's converter stand-in into the default upload format,
// as the program asks it without effects: "mp3", 44100 Hz, 128 kbit/s.
bool convert(const QString& source, const QString& target, QString& error) {
    // Both paths go out in Windows form, because the converter maps them to native ones itself.
    // The empty first argument stands for no effects.
    QProcess p;
    p.start(QDir(QStringLiteral(FEEDMILL_CONVERTER_FOLDER)).filePath(u"CoreConverter.exe"_s),
            sound::argumentsV13({}, u"mp3"_s, 44100, 128, source, target));
    // The converter gives one exit code per cause, with its message on standard error, so the text
    // read from there is what tells the causes apart. It writes that text in the local 8-bit
    // encoding, hence the decoding below.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = u"the converter failed for %1: %2"_s.arg(
            target, QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

// Compares through a string view because two plain character pointers would be compared by
// address, not by content. The reference stays valid since the table lives as long as the program.
const Emission& emissionDe(const Article& a) {
    for (const Emission& e : kEmissions) {
        if (std::u16string_view(e.code) == a.emission) {
            return e;
        }
    }
    return kEmissions[0];
}

// What a save of the tag window writes, with one comment and, when `image` is not empty, one
// picture held.
bool saveTags(const QString& createdPath, const tags::TagFields& champs, const QString& comment,
              const QString& image, QString& error) {
    // Collects the errors of the steps below; its last error supplies the description in the
    // message.
    common::ErrorScope scope(u"demo site"_s);
    platform::tags::TagComponent tag;
    const auto component = [&tag]() -> platform::tags::TagComponent& { return tag; };
    const bool lu = scope.step([&] {
        // The file is read before the comment and picture are added, so both are put on the
        // component's state after reading. The saving step is not tried when this one fails.
        tag.ReadFile(createdPath, true);
        tag.Comments().Add(comment, QString::fromUtf16(tags::kCommentDescription));
        if (!image.isEmpty()) {
            tag.Pictures().Add(image, QString::fromUtf16(tags::kPictureDescription));
        }
    });
    if (!lu || !tags::saveTag(scope, component, createdPath, champs)) {
        error = u"cannot tag %1: %2"_s.arg(createdPath, scope.lastError().description());
        return false;
    }
    return true;
}

// The publication date of an episode, else of its show.
std::optional<QDateTime> datePublication(const Article& a, const Emission& e) {
    // The episode's own date wins, then the show's. "ART00007" has none and neither has its show
    // "POD00003"; an empty string parses to an invalid date, so the result is empty.
    const QDate date =
        QDate::fromString(QString::fromUtf16(*a.date ? a.date : e.date), u"yyyyMMdd"_s);
    return date.isValid() ? std::optional(QDateTime(date, QTime(0, 0))) : std::nullopt;
}

// The tags an import from the episode's and its show's pages gives, saved as the tag window
// saves them, with the description as comment and the show's image, when it has one, as
// picture. The window shows the episode's publication date.
bool tagger(const Article& a, QString& error) {
    // Gathers the texts of the two pages and lets tags::importedFields() turn them into fields, so
    // the mapping from pages to tags is not repeated here.
    const Emission& e = emissionDe(a);
    const std::optional<QDateTime> date = datePublication(a, e);
    tags::PageTexts pages;
    pages.episodeTitle = QString::fromUtf16(a.title);
    pages.episodeSubject = u"Podcast"_s;
    pages.episodeAuthor = kJournaliste;
    pages.episodeGuid = kSiteWeb + u"guid/"_s + QString::fromUtf16(a.code);
    pages.episodeJournalist = kJournaliste;
    pages.showTitle = QString::fromUtf16(e.title);
    pages.showSubject = QString::fromUtf16(e.subject);
    pages.showCopyright = u"© "_s + kEditeur;
    pages.showPublisher = kEditeur;
    pages.showCategory = QString::fromUtf16(e.subject);
    pages.showJournalist = kJournaliste;
    pages.language = kLangue;
    // Left empty when there is no publication date, instead of a made-up year; the current year is
    // passed separately. The tags of such an episode can therefore depend on the day of the run.
    pages.episodeYear = date ? std::optional(date->date().year()) : std::nullopt;
    pages.currentYear = QDate::currentDate().year();
    // The picture belongs to the first show alone. Since "ART00001" is tagged by taggerAuto(),
    // "ART00002" and "ART00003" are the episodes that receive it here.
    return saveTags(sonLocal(a), tags::importedFields(pages, date),
                    QString::fromUtf16(a.description),
                    std::u16string_view(e.code) == u"POD00001" ? kImageJournal : QString(), error);
}

// The picture of track "00000001", where the automatic tagging of its converted sound looks
// first, and the plain text of its note (written below) as the rich text box gives it.
const QString kTrackImage = u"C:\\Tarvik\\Shared\\Image\\Morceau\\00000001.jpg"_s;
// Must be kept in step with the rich text in discNote(): the note file is not read back, so a
// change to one does not reach the other.
const QString kDiscNoteText = u"La vie en rose\nChanson d'été à la française.\n"_s;

// A small JPEG picture: a disc of `rayon` pixels in the middle of a plain background.
bool discImage(const QString& imagePath, QSize size, QColor fond, QColor discColour, int rayon,
               QString& error) {
    // Creates the folder as well, so the picture folders need no entry in the folder list of
    // build().
    QDir().mkpath(QFileInfo(platform::win::toNativePath(imagePath)).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(fond);
    {
        // The painter has its own block so that it has ended, and released the image, before the
        // image is saved.
        QPainter p(&image);
        p.setBrush(discColour);
        // Centred by halving the size: 120 by 120 with a radius of 40 covers 20 to 100 in both
        // directions. The radius must stay below half the shorter side for the whole disc to show.
        p.drawEllipse(QPoint(size.width() / 2, size.height() / 2), rayon, rayon);
    }
    if (!image.save(platform::win::toNativePath(imagePath), "JPEG")) {
        error = u"cannot write the image "_s + imagePath;
        return false;
    }
    return true;
}

// Has to run before sonsArticles(), which puts this picture into the tags of the converted sound.
bool trackImage(QString& error) {
    return discImage(kTrackImage, QSize(120, 120), QColor(250, 230, 235), QColor(200, 30, 80), 40,
                     error);
}

// The tags the automatic tagging gives the converted sound of a linked title, on a fresh site
// whose settings hold no copyright nor radio names, with today's date (the one the tag window
// starts at for a file without tag), the title's note as comment and its picture.
bool taggerAuto(const Article& a, QString& error) {
    tags::TrackFacts track;
    // Looks up the linked title and then its artist. For "00000001" this gives "La vie en rose"
    // and artist "00001"; a code found in neither table would simply leave the facts empty.
    for (const Titre& t : kTracks) {
        if (std::u16string_view(t.code) == a.track) {
            track.title = QString::fromUtf16(t.title);
            track.artistCode = QString::fromUtf16(t.artiste);
            for (const auto& [code, name] : kArtistes) {
                if (std::u16string_view(code) == t.artiste) {
                    // The name in capitals goes first, then the name as written; the two
                    // correspond to the second and first name of the artist record.
                    track.artistNames = {QString::fromUtf16(name).toUpper(),
                                         QString::fromUtf16(name)};
                }
            }
        }
    }
    // Year and date come from the clock, so the tags of this sound differ from one day to another.
    track.year = QDate::currentDate().year();
    track.language = kLangue;
    track.publisher = kEditeur;
    return saveTags(sonLocal(a),
                    tags::automaticFields(track, QDateTime(QDate::currentDate(), QTime(0, 0))),
                    kDiscNoteText, kTrackImage, error);
}

// The episodes' local sounds, tagged: a tone each, and the sound of the linked title converted.
// The converted one carries the automatic tagging's tags, the others an import's.
bool sonsArticles(const QString& program, QString& error) {
    // This folder is not in the list of build(), so it is made here before the first sound is
    // written.
    QDir().mkpath(platform::win::toNativePath(kLocalSounds));
    for (const Article& a : kArticles) {
        const QString code = QString::fromUtf16(a.code);
        if (*a.track) {
            // Needs the title's sound in place, so trackSounds() must have run before.
            if (!convert(trackSound(QString::fromUtf16(a.track)), sonLocal(a), error)) {
                return false;
            }
        } else if (!tone(program, platform::win::toNativePath(sonLocal(a)), a.frequency, 2)) {
            error = u"cannot make the sound of "_s + code;
            return false;
        }
        // Tagging follows the making of the sound because it changes an existing file. It must
        // also be over before articles() reads the file's size.
        if (!(*a.track ? taggerAuto(a, error) : tagger(a, error))) {
            return false;
        }
    }
    return true;
}

std::vector<QByteArray> emissions() {
    using F = db::TBtrBuf043;
    std::vector<QByteArray> images;
    for (const Emission& e : kEmissions) {
        F b;
        b.image().fill(' ');
        const QString code = QString::fromUtf16(e.code);
        b.setText(F::Id, code);
        b.setText(F::Libelle, QString::fromUtf16(e.title));
        b.setText(F::Sujet, QString::fromUtf16(e.subject));
        b.setText(F::Publier, u"O"_s);
        b.setText(F::Description, QString::fromUtf16(e.description));
        // Site addresses are joined from a base that ends in a slash: page "journal" gives a path
        // of "journal/" under the site.
        b.setText(F::Lien, kSiteWeb + QString::fromUtf16(e.page) + u"/"_s);
        b.setText(F::DateAPublier, QString::fromUtf16(e.date));
        // The time of 08:00:00 goes with a date; a show without a date gets no time either.
        b.setText(F::HeureAPublier, *e.date ? u"080000"_s : QString());
        b.setText(F::FTPServeur, u"ftp.radio.example"_s);
        b.setText(F::FTPUser, u"podcast"_s);
        b.setText(F::FTPDossier, u"/podcast/"_s + QString::fromUtf16(e.page) + u"/"_s);
        b.setInteger(F::FTPCnx, 1);
        b.setText(F::WebMaster, u"web@radio.example"_s);
        b.setText(F::Copyright, u"© Radio Tarvik Démo"_s);
        b.setText(F::Editeur, u"Radio Tarvik Démo"_s);
        b.setText(F::Categorie, QString::fromUtf16(e.subject));
        b.setText(F::Domaine, kSiteWeb);
        b.setInteger(F::IdxLangue, 33);
        b.setInteger(F::IdxEncodage, 108);
        b.setText(F::Journaliste, u"Hélène Durand"_s);
        b.setText(F::FluxStandard, e.fluxStandard ? u"O"_s : u"N"_s);
        b.setText(F::PublierSon, u"O"_s);
        // The same pattern that sonLocal() uses, so the name of the converted sound agrees with
        // what its show's record prescribes.
        b.setText(F::FormatFichierSon, kFormatFichierSon);
        b.setText(F::FTPNoPort, u"21"_s);
        images.push_back(b.image());
    }
    return images;
}

std::vector<QByteArray> articles() {
    using F = db::TBtrBuf044;
    std::vector<QByteArray> images;
    for (const Article& a : kArticles) {
        F b;
        b.image().fill(' ');
        const QString code = QString::fromUtf16(a.code);
        b.setText(F::Id, code);
        // Ties the episode to its show; the value must be the code of one of the records that
        // emissions() makes.
        b.setText(F::IdEmission, QString::fromUtf16(a.emission));
        b.setText(F::Ordre, QString::fromUtf16(a.order));
        b.setText(F::IdMorceau, QString::fromUtf16(a.track));
        b.setText(F::Libelle, QString::fromUtf16(a.title));
        b.setText(F::Sujet, u"Podcast"_s);
        b.setText(F::Description, QString::fromUtf16(a.description));
        b.setText(F::Lien, kSiteWeb + u"articles/"_s + code);
        b.setText(F::DateAPublier, QString::fromUtf16(a.date));
        b.setText(F::HeureAPublier, *a.date ? u"090000"_s : QString());
        b.setText(F::FichierLocal, sonLocal(a));
        // The name on the site is the plain code, even for the episode whose local file is named
        // by the show's pattern: "ART00001" is "ART00001.mp3" there.
        b.setText(F::NomURL, code + u".mp3"_s);
        b.setInteger(F::IdxType, 2);
        b.setText(F::FormatSon, u"mp3"_s);
        b.setLong(F::FrequenceSon, 44100);
        b.setInteger(F::BitRate, 128);
        b.setText(F::Auteur, u"Hélène Durand"_s);
        b.setText(F::URL, kSiteWeb + u"sons/"_s + code + u".mp3"_s);
        b.setText(F::Commentaires, kSiteWeb + u"articles/"_s + code + u"#commentaires"_s);
        b.setText(F::Source, u"Radio Tarvik Démo"_s);
        b.setText(F::Categorie, u"Podcast"_s);
        b.setText(F::Domaine, kSiteWeb);
        b.setInteger(F::LienPermanent, 1);
        b.setText(F::GUID, kSiteWeb + u"guid/"_s + code);
        b.setText(F::Journaliste, u"Hélène Durand"_s);
        b.setText(F::Publier, u"O"_s);
        // Read from the finished, tagged file. QFileInfo gives 0 for a file that does not exist,
        // without an error, so calling this before sonsArticles() would quietly record empty
        // sounds.
        b.setLong(F::TailleFichierSon,
                  static_cast<int32_t>(QFileInfo(platform::win::toNativePath(sonLocal(a))).size()));
        b.setText(F::FluxStandard, u"O"_s);
        b.setText(F::Publication, u"0"_s);
        b.setText(F::DateCreation, u"20260501100000"_s);
        b.setText(F::DateModification, u"20260501100000"_s);
        b.setText(F::SonPublie, a.published ? u"O"_s : u"N"_s);
        // The two branches leave different bytes: a published episode has date and time as text,
        // the other has zero bytes, unlike the spaces that the image was filled with.
        if (a.published) {
            b.setText(F::DatePublication, QString::fromUtf16(a.date));
            b.setText(F::HeurePublication, u"090000"_s);
        } else {
            // Never published: the publication date and time were never written.
            b.image().replace(F::DatePublication.offset, F::DatePublication.width,
                              QByteArray(F::DatePublication.width, '\0'));
            // Replaces exactly the field's width by as many bytes, so the image keeps its length
            // and the fields behind it keep their offsets.
            b.image().replace(F::HeurePublication.offset, F::HeurePublication.width,
                              QByteArray(F::HeurePublication.width, '\0'));
        }
        images.push_back(b.image());
    }
    return images;
}

// The image of the first show, a small JPEG; its sounds carry it as their picture.
bool imageJournal(QString& error) {
    return discImage(kImageJournal, QSize(144, 100), QColor(255, 200, 60), QColor(30, 90, 200), 30,
                     error);
}

// The record of the first show's image.
std::vector<QByteArray> imageEmission() {
    using F = db::TBtrBuf045;
    // A single record, since one show alone has an image; its code must be that of the show.
    F b;
    b.image().fill(' ');
    b.setText(F::IdEmission, u"POD00001"_s);
    b.setText(F::Titre, u"Le Journal de l'Été"_s);
    b.setText(F::Description, u"Le soleil du journal."_s);
    b.setText(F::Lien, kSiteWeb + u"journal/"_s);
    b.setText(F::FichierLocal, kImageJournal);
    b.setText(F::URL, kSiteWeb + u"images/POD00001.jpg"_s);
    b.setInteger(F::TypeDimension, 2);
    b.setInteger(F::Verrouillage, 1);
    b.setInteger(F::SliderV, 100);
    b.setInteger(F::SliderH, 144);
    b.setText(F::Publier, u"O"_s);
    // Width and height repeat the 144 by 100 pixels that imageJournal() draws, as do the two
    // slider values above; change them together.
    b.setLong(F::Largeur, 144);
    b.setLong(F::Hauteur, 100);
    return {b.image()};
}

// The starting point of the settings: it names the configuration folder, into which build() writes
// the other INI files. Moving that folder means changing kConfig, which both sections use.
std::vector<Section> configSuite() {
    std::vector<Section> sections(2);
    sections[0].name = u"Site"_s;
    sections[0].keys = {{u"NbBase"_s, u"1"_s},
                        {u"Lib"_s, u"Radio Tarvik Démo"_s},
                        {u"Dossier_Config_Global"_s, kConfig},
                        {u"NoBase"_s, u"1"_s},
                        {u"Settings_Local_Folder"_s, u"C:\\Tarvik\\Settings\\_Local\\"_s}};
    sections[1].name = u"Base_01"_s;
    sections[1].keys = {{u"Dossier_Config_Global"_s, kConfig}};
    return sections;
}

// Describes the one base and its one station. The section names carry their numbers in two digits,
// and the counts given here and in configSuite() must match the sections that exist.
std::vector<Section> systemIniSections() {
    std::vector<Section> sections(3);
    sections[0].name = u"Base_01"_s;
    sections[0].keys = {{u"Lib"_s, u"Radio Tarvik Démo"_s},
                        {u"Actif"_s, u"1"_s},
                        {u"NbStation"_s, u"1"_s},
                        {u"Dossier_Log"_s, u"C:\\AudioLog\\"_s},
                        {u"Dossier_Log_Pub"_s, u"C:\\AudioLog\\Pub\\"_s},
                        {u"Dossier_Local"_s, u"C:\\Tarvik\\Local\\"_s},
                        {u"Dossier_Shared"_s, u"C:\\Tarvik\\Shared\\"_s},
                        {u"Dossier_Data"_s, kData}};
    sections[1].name = u"Base_01_Sounds_Folders"_s;
    // Each value is a "1:" followed by the folder, for example "1:C:\TK_Sons\Musique\".
    sections[1].keys = {{u"Mus_01"_s, u"1:"_s + kMusic}, {u"Jin_01"_s, u"1:"_s + kJingles}};
    sections[2].name = u"Base_01_Station_01"_s;
    sections[2].keys = {{u"Lib"_s, u"Antenne"_s}, {u"Actif"_s, u"1"_s}};
    return sections;
}

// Repeats folders of systemIniSections() under other key names; a folder changed in one function
// has to be changed in the other.
std::vector<Section> dossiersSuite() {
    std::vector<Section> sections(3);
    sections[0].name = u"Repertoires"_s;
    sections[0].keys = {{u"REPLOCAL"_s, u"C:\\Tarvik\\Local\\"_s},
                        {u"REPBTR"_s, kData},
                        {u"REPLOG"_s, u"C:\\AudioLog\\"_s},
                        {u"REPPARTAGE"_s, u"C:\\Tarvik\\Shared\\"_s},
                        {u"REPBLOCNOTES"_s, u"C:\\Tarvik\\Notes\\"_s}};
    sections[1].name = u"BTrieve"_s;
    sections[1].keys = {{u"Casse"_s, u"0FF"_s}};
    sections[2].name = u"Repertoire_Station_001"_s;
    // The "_00" keys are slot 0 of their series, the slot that recorderRecords() gives for the
    // titles' sounds.
    sections[2].keys = {{u"000_00"_s, u"O,"_s + kMusic}, {u"JIN_00"_s, u"O,"_s + kJingles}};
    return sections;
}

} // namespace

// Copies the skins built into the program as resources to its settings folder. Returns an empty
// string on success, else the reason; skins copied before a failure stay.
QString installSkins() {
    const QString styles = platform::win::toNativePath(platform::win::programFolder() +
                                                       u"Settings\\Skins\\Styles\\"_s);
    QDir().mkpath(styles);
    const QDir source(u":/skins/Styles"_s);
    const QStringList skins = source.entryList(QDir::Files);
    // A resource folder that was not linked in lists as empty rather than failing, so it is caught
    // here instead of passing for a success.
    if (skins.isEmpty()) {
        return u"no skin files built in"_s;
    }
    for (const QString& skin : skins) {
        const QString target = QDir(styles).filePath(skin);
        // QFile::copy() refuses to overwrite, so a skin from an earlier run has to go first. The
        // result is not needed: there may be nothing to remove.
        QFile::remove(target);
        if (!QFile::copy(source.filePath(skin), target)) {
            return u"cannot write "_s + target;
        }
        // Files copied out of Qt resources are read-only; this gives the owner the right to write
        // them.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                          QFile::ReadOther);
    }
    return {};
}

// Records where the converter lies in the registry, under the program's path entry. Takes a native
// folder and returns an empty string on success, else a text with the registry's error number.
QString registerConverter(const QString& nativeFolder) {
    // HKEY_LOCAL_MACHINE.
    constexpr int32_t kLocalMachine = static_cast<int32_t>(0x80000002u);
    // The folder is stored in Windows form, and the final zero byte is added by hand because a
    // string value in the registry counts its terminator as data.
    const QByteArray dossier =
        platform::win::toAnsi(platform::win::fromNativePath(nativeFolder)) + '\0';
    const int32_t e = platform::win::registry::setValue(
        kLocalMachine,
        u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CoreConverter.exe"_s, u"Path"_s,
        {platform::win::registry::kRegSz, dossier});
    return e == 0 ? QString() : u"cannot register the converter (error %1)"_s.arg(e);
}

// The notes of the demo track "00000001", as the suite writes them: rich text with accents in
// Windows-1252 and a bold title.
bool discNote(QString& error) {
    // Each "\'" in the text is followed by a byte in hexadecimal: e9 is é, e0 is à and e7 is ç in
    // the code page declared at the top. The plain-text counterpart is kDiscNoteText.
    const QString createdPath = u"C:\\Tarvik\\Notes\\Disque\\00000001.Rtf"_s;
    QDir().mkpath(QFileInfo(platform::win::toNativePath(createdPath)).path());
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
        "{\\colortbl ;\\red0\\green0\\blue0;}\\f0\\fs20 {\\b La vie en rose}\\par\r\n"
        "Chanson d'\\'e9t\\'e9 \\'e0 la fran\\'e7aise.\\par\r\n}";
    if (const auto failure =
            platform::win::commitWholeFile(platform::win::toNativePath(createdPath), rtf)) {
        error = u"note: "_s + failure->cause;
        return false;
    }
    return true;
}

// Returns an empty string on success, else the text of the first failure. Nothing is rolled back,
// so a failed run leaves what it had made so far.
QString build() {
    QString error;
    if (error = registerConverter(QStringLiteral(FEEDMILL_CONVERTER_FOLDER)); !error.isEmpty()) {
        return error;
    }
    const QStringList dossiers{kConfig,
                               kData,
                               kMusic,
                               kJingles,
                               u"C:\\Tarvik\\Local\\"_s,
                               u"C:\\Tarvik\\Shared\\"_s,
                               u"C:\\Tarvik\\Notes\\"_s,
                               u"C:\\AudioLog\\"_s};
    // mkpath() also succeeds on a folder that exists, so a second run passes through here
    // unharmed.
    for (const QString& dossier : dossiers) {
        QDir().mkpath(platform::win::toNativePath(dossier));
    }

    // The chain stops at the first file that fails, so the error text is that file's and the later
    // ones are not written.
    const bool iniOk = writeIni(u"C:\\Tarvik\\Settings\\TK7_Config.ini"_s, configSuite(), error) &&
                       writeIni(kConfig + u"TK7_Systeme.ini"_s, systemIniSections(), error) &&
                       writeIni(kConfig + u"ZB_SYS.ini"_s, dossiersSuite(), error);
    if (!iniOk) {
        return error;
    }
    if (error = installSkins(); !error.isEmpty()) {
        return error;
    }

    // The episodes' sounds come before their records, which hold their sizes.
    const QString ffmpeg = QStandardPaths::findExecutable(u"ffmpeg"_s);
    if (ffmpeg.isEmpty()) {
        return u"ffmpeg not found: the titles and episodes need their sounds"_s;
    }
    // The order carries dependencies: pictures come before the tags that hold them, and title
    // sounds before both the level profile read from them and the episode sound converted from
    // one. The note may come last because the tags use its text constant, not the file.
    if (!imageJournal(error) || !trackImage(error) || !trackSounds(ffmpeg, error) ||
        !trackProfile(u"00000001"_s, error) || !sonsArticles(ffmpeg, error) || !discNote(error)) {
        return error;
    }
    // The audio player component's control file, where the output start reads its version.
    const QString controlFile = platform::win::toNativePath(u"C:\\Windows\\System32\\amp3dj.ocx"_s);
    QDir().mkpath(QFileInfo(controlFile).absolutePath());
    // Opening for writing is enough to create the file, and it empties one that exists. The file
    // object closes it at the end of the statement.
    if (QFile f(controlFile); !f.open(QIODevice::WriteOnly)) {
        return u"create "_s + controlFile;
    }
    // Must come before the loop, whose first step reads the program's file table.
    db::InitGeneralData();
    std::vector<Section> descriptions;
    for (const int16_t f : kFichiers) {
        // One description serves both the creation of the file and its section in the INI file, so
        // what is announced is what was created.
        const db::CreationDescription d = descriptionOf(f);
        descriptions.push_back(sectionOf(f, d));
        QString createdPath;
        if (const int16_t s =
                db::createEmptyFile(d, u"0FF"_s, kData, 1, false, u".bt6"_s, createdPath);
            s != 0) {
            return u"create file %1: status %2"_s.arg(f).arg(s);
        }
        // The length comes back from its padded text; toInt() reads base 10 by default, so the
        // leading zeros are harmless and "0940" is 940.
        const int32_t recordLength = d.Lng_Enregistrement.toInt();
        std::vector<QByteArray> images;
        switch (f) {
        case 0:
            // File 0 gets a single record made of spaces, as long as the file's records.
            images.push_back(QByteArray(recordLength, ' '));
            break;
        case 20:
            images = artistes();
            break;
        case 21:
            images = categories();
            break;
        case 22:
            images = trackRecords();
            break;
        case 26:
            images = recorderRecords();
            break;
        case 43:
            images = emissions();
            break;
        case 44:
            images = articles();
            break;
        case 45:
            images = imageEmission();
            break;
        // Files 24, 27, 28 and 29 are created but left without records.
        default:
            break;
        }
        // An empty list skips the insertion altogether, so such a file is not even opened.
        if (!images.empty() && !insert(createdPath, recordLength, images, error)) {
            return error;
        }
    }
    // Written after the loop, so the description of the data files appears only once all of them
    // have been created and filled.
    if (!writeIni(kConfig + u"ZB_BTR.ini"_s, descriptions, error)) {
        return error;
    }
    return {};
}

} // namespace demosite

#include "database/lib_data_codes.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/errors.h"
#include "common/lib_public_texte.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_erreurs.h"
#include "platform/win/ansi.h"

using namespace Qt::StringLiterals;

namespace Lib_Data_BTRieve {

namespace {

namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

constexpr int kCodeLength = 8;
constexpr int kMaxTakenCodes = 100;
constexpr int kTriesBeforeJump = 99;

bool estFichierPodcast(int16_t noFichier) {
    return noFichier >= 43 && noFichier <= 45;
}

struct Plage {
    QString minimum;
    QString maximum;
};

// The range of the podcast files, filled at the first call.
std::optional<Plage> plageFixe(const QString& prefixe, int16_t noFichier) {
    static const std::array<Plage, 3> kPlages = [] {
        std::array<Plage, 3> plages;
        plages.fill({u"00001"_s, u"ZZZZZ"_s});
        return plages;
    }();
    if ((prefixe == u"POD" || prefixe == u"ART") && estFichierPodcast(noFichier)) {
        return kPlages[static_cast<size_t>(noFichier - 43)];
    }
    return std::nullopt;
}

bool estChiffre(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool estNumerique(const QString& s) {
    const QString t = s.trimmed();
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), estChiffre);
}

bool queDes9(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c == u'9'; });
}

// The number at the start of a text, blanks skipped, as the system's Val reads a code.
qint64 valeur(const QString& s) {
    qint64 v = 0;
    for (const QChar c : s) {
        if (c == u' ' || c == u'\t') {
            continue;
        }
        if (!estChiffre(c)) {
            break;
        }
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

QString codeDuBuffer(int16_t noFichier) {
    return platform::win::fromAnsi(ImageBuffer(noFichier).left(kCodeLength));
}

class Recherche {
public:
    Recherche(int16_t noZone, int16_t noStation, const QString& prefixe, int16_t noFichier)
        : m_zone(noZone)
        , m_station(noStation)
        , m_prefixe(prefixe)
        , m_fichier(noFichier) {}

    QString minimum;
    QString maximum;
    bool echecVerification = false;

    // Pass: the highest code at or below `cleHaute`, and its successor.
    QString passe(QString cleHaute) {
        const QString cleBasse = m_prefixe + minimum;
        int essais = 1;
        int16_t status = lire(op::GetLessOrEqual, cleHaute);
        for (;;) {
            if (status == st::EndOfFile) {
                return minimum;
            }
            if (status != 0) {
                signaler();
                return {};
            }
            if (PbSBtrCle < cleBasse) {
                return minimum;
            }
            const QString s = suffixe();
            if (estNumerique(s)) {
                if (queDes9(s)) {
                    return apresLesNeuf();
                }
                if (s.trimmed().size() < minimum.size()) {
                    // A short code is passed over for the record before it.
                    if (essais == kTriesBeforeJump) {
                        cleHaute = m_prefixe + maximum;
                        status = lire(op::GetLessOrEqual, cleHaute);
                    } else {
                        status = lire(op::GetPrevious, PbSBtrCle);
                    }
                    ++essais;
                    continue;
                }
                return plusUn();
            }
            if (essais == 1 && estChiffre(s.isEmpty() ? QChar() : s.at(0))) {
                return marcheArriere(cleHaute, cleBasse);
            }
            maximum.fill(u'z');
            return DetermineNouveauCodePlusA(s);
        }
    }

    // Check: the candidate and its successors against the file until one is free.
    QString verifier(QString resultat) {
        int pris = 0;
        while (!resultat.isEmpty()) {
            if (m_prefixe + resultat > m_prefixe + maximum || pris > kMaxTakenCodes) {
                return {};
            }
            const int16_t status = lire(op::GetEqual, m_prefixe + resultat);
            if (status == st::KeyNotFound) {
                return resultat;
            }
            if (status != 0) {
                // Reported once, and the search ends: reading the same code again, or searching
                // the whole range again, would only meet the same failure.
                signaler();
                echecVerification = true;
                return {};
            }
            if (queDes9(resultat)) {
                resultat = apresLesNeuf();
            } else if (estNumerique(resultat)) {
                resultat = plusUn();
            } else {
                maximum.fill(u'z');
                resultat = DetermineNouveauCodePlusA(resultat);
            }
            ++pris;
        }
        return resultat;
    }

private:
    int16_t m_zone;
    int16_t m_station;
    QString m_prefixe;
    int16_t m_fichier;

    int16_t lire(int16_t operation, const QString& cle) {
        PbIBtrOperation = operation;
        PbIBtrNoCle = 0;
        PbIBtrNoFichier = m_fichier;
        PbSBtrCle = cle;
        BTRieve(m_zone, PbIBtrOperation, PbSBtrCle, PbIBtrNoCle, PbIBtrNoFichier, m_station,
                u"Lib_Data_Pervasive:DetermineNouveauCode"_s);
        return PbIBtrStatus;
    }

    void signaler() {
        bool sansHistorique = false;
        bool information = false;
        ErreurBTrieve(m_zone, m_fichier, PbSBtrCle, u"Lib_Data_Pervasive:DetermineNouveauCode"_s,
                      sansHistorique, information);
    }

    QString suffixe() const {
        const QString code = estFichierPodcast(m_fichier) ? codeDuBuffer(m_fichier) : PbSBtrCle;
        if (estFichierPodcast(m_fichier) && !m_prefixe.trimmed().isEmpty()) {
            return code.mid(m_prefixe.size());
        }
        return code;
    }

    QString plusUn() const {
        return DetermineNouveauCodePlusUn(m_prefixe, minimum, maximum, m_fichier);
    }

    QString apresLesNeuf() {
        maximum.fill(u'z');
        return DetermineNouveauCodePlusA(QString(maximum.size(), u'A'));
    }

    QString marcheArriere(const QString& cleHaute, const QString& cleBasse) {
        int16_t status = lire(op::GetLessOrEqual, cleHaute);
        for (;;) {
            if (status == st::EndOfFile) {
                return {};
            }
            if (status != 0) {
                signaler();
                return {};
            }
            if (PbSBtrCle < cleBasse) {
                return minimum;
            }
            const QString s = suffixe();
            if (estNumerique(s)) {
                return queDes9(s) ? apresLesNeuf() : plusUn();
            }
            if (s.isEmpty() || !estChiffre(s.at(0))) {
                maximum.fill(u'z');
                return DetermineNouveauCodePlusA(s);
            }
            status = lire(op::GetPrevious, PbSBtrCle);
        }
    }
};

} // namespace

QString DetermineNouveauCode(int16_t noZone, int16_t noStation, const QString& prefixe,
                             const QString& minimum, const QString& maximum, int16_t noFichier) {
    common::ErrorScope scope(u"Lib_Data_Pervasive:DetermineNouveauCode"_s, -1);
    return scope.step(
        [&] {
            bool relance = false;
            for (;;) {
                Recherche recherche(noZone, noStation, prefixe, noFichier);
                const auto fixe = plageFixe(prefixe, noFichier);
                recherche.minimum = fixe ? fixe->minimum : minimum;
                recherche.maximum = fixe ? fixe->maximum : maximum;
                const QString neufs(recherche.minimum.size(), u'9');
                const bool deuxPasses = !relance && estNumerique(recherche.minimum) &&
                                        !estNumerique(recherche.maximum) && prefixe != u"PRE" &&
                                        prefixe != u"CATEG" && recherche.minimum < neufs;
                const int nbPasses = deuxPasses ? 2 : 1;
                QString resultat;
                int passe = 0;
                for (; passe < nbPasses; ++passe) {
                    const bool premiereDeDeux = deuxPasses && passe == 0;
                    resultat =
                        recherche.passe(prefixe + (premiereDeDeux ? neufs : recherche.maximum));
                    if (!resultat.isEmpty()) {
                        break;
                    }
                }
                resultat = recherche.verifier(resultat);
                if (resultat.isEmpty() && deuxPasses && passe == 0 &&
                    !recherche.echecVerification) {
                    relance = true;
                    continue;
                }
                return resultat;
            }
        },
        QString());
}

QString DetermineNouveauCodePlusA(const QString& code) {
    QString c = code;
    c.replace(u' ', u'0');
    for (qsizetype i = c.size() - 1; i >= 0; --i) {
        const char16_t ch = c.at(i).unicode();
        if ((ch >= u'0' && ch <= u'8') || (ch >= u'A' && ch <= u'Y') ||
            (ch >= u'a' && ch <= u'y')) {
            c[i] = QChar(static_cast<char16_t>(ch + 1));
            break;
        }
        if (ch == u'9') {
            c[i] = u'A';
            break;
        }
        if (ch != u'Z' && ch != u'z') {
            break;
        }
        c[i] = u'0';
    }
    return c;
}

QString DetermineNouveauCodePlusUn(const QString& prefixe, const QString& minimum,
                                   const QString& maximum, int16_t noFichier) {
    Q_UNUSED(minimum);
    Q_UNUSED(maximum);
    common::ErrorScope scope(u"Lib_Data_Pervasive:DetermineNouveauCodePlusUn"_s, -1);
    if (!estFichierPodcast(noFichier)) {
        return {};
    }
    const QString code = codeDuBuffer(noFichier);
    const bool sansPrefixe = prefixe.isEmpty();
    const QString partie = sansPrefixe ? code : code.mid(3, 5);
    return Lib_Public::N2S(static_cast<double>(valeur(partie) + 1), sansPrefixe ? 8 : 5, 0, u"0"_s);
}

} // namespace Lib_Data_BTRieve

/*
 * Keeps a constant table of database file descriptions and copies it into the global array
 * PbTStructureFichierBTR. InitGeneralData walks kRows and hands each row to fillRow, which picks
 * the target entry by the row's file number and unpacks the key segments into it. Until
 * InitGeneralData has run, the array holds empty strings and zeros, so it has to be called before
 * the catalogue is read. File numbers without a row keep those empty defaults afterwards.
 */
#include "database/lib_data_btrieve_buffers_catalogue.h"

#include <initializer_list>

#include "common/errors.h"
#include "database/lib_data_btrieve_buffers.h"

using namespace Qt::StringLiterals;

namespace Lib_Data_BTRieve {

// Indexed directly by file number, 0 to 50. The table has no row for 8, 17, 18, 37 to 39 and 46 to
// 50; a reader recognises such an entry by its empty Fichier and a Nb_Cle of 0.
std::array<TStructureFichierBTR, 51> PbTStructureFichierBTR;

namespace {

// The member order is the order of the braces in kRows. {9, 10, 1027} is a segment that starts at
// byte 9 and covers ten bytes, so it ends at byte 18.
struct Segment {
    int32_t pos;
    int32_t lng;
    int32_t flg;
};

// kRows fills this struct by position, so moving or inserting a member means changing all the
// rows. The arrays behind the initializer lists live as long as kRows itself.
struct Row {
    int16_t no;
    const char16_t* label;
    const char* file;
    char dossier;
    int32_t record;
    int32_t page;
    // Counts keys, not segments: the number of segments less those whose flags hold 16. File 7
    // lists five segments, one of them flagged 19, which leaves four keys. Keep the two in step
    // when editing a row.
    int32_t keys;
    // At most eight, the size of Cle in the catalogue entry; file 12 comes closest with seven.
    std::initializer_list<Segment> segments;
};

// Tested as a bit, not compared as a value: 19 (16 + 3) and 1043 (1024 + 16 + 3) hold it, while 3
// and 1027 (1024 + 3) do not.
constexpr int32_t kSegmentedFlag = 16;

// Keys are listed key after key; a segment whose flags hold 16 is followed by another segment of
// the same key.
const Row kRows[] = {
    {0, u"Paramétrage", "VEDI000", 'N', 1000, 1024, 1, {{1, 10, 2}}},
    {1, u"Commerciaux", "VEDI001", 'N', 300, 1024, 2, {{1, 8, 2}, {9, 10, 1027}}},
    {2, u"Secteurs d'activité", "VEDI002", 'N', 100, 512, 2, {{1, 10, 2}, {11, 10, 1027}}},
    {3, u"Clients", "VEDI003", 'N', 900, 1024, 2, {{1, 8, 2}, {9, 10, 1027}}},
    {4, u"Produits", "VEDI004", 'N', 100, 512, 2, {{1, 10, 2}, {11, 10, 1027}}},
    {5, u"Entêtes des contrats", "VEDI005", 'O', 150, 512, 3, {{1, 16, 2}, {3, 14, 2}, {11, 6, 2}}},
    {6, u"Entêtes des spots", "VEDI006", 'O', 400, 512, 2, {{1, 8, 2}, {9, 10, 1027}}},
    {7,
     u"Dates de programmation des passages des spots",
     "VEDI007",
     'O',
     100,
     512,
     4,
     {{1, 21, 2}, {9, 13, 3}, {26, 10, 19}, {9, 13, 3}, {36, 21, 3}}},
    {9, u"Paramétrage (Backup)", "VEDI009", 'N', 1000, 1024, 1, {{1, 10, 2}}},
    {10, u"Publicité: Données programmées", "VEDI010", 'O', 400, 512, 1, {{1, 14, 2}}},
    {11, u"Gestion des droits des utilisateurs", "VEDI011", 'N', 350, 1536, 1, {{1, 83, 2}}},
    {12,
     u"Publicité: Système Tiers: Campagnes",
     "VEDI012",
     'N',
     300,
     1536,
     7,
     {{1, 18, 2}, {19, 50, 3}, {69, 8, 3}, {77, 8, 3}, {135, 1, 3}, {136, 7, 3}, {137, 6, 3}}},
    {13,
     u"Publicité: Système Tiers: Spots",
     "VEDI013",
     'N',
     300,
     1536,
     5,
     {{1, 33, 2}, {49, 12, 3}, {1, 3, 19}, {34, 15, 3}, {1, 48, 3}, {170, 15, 3}}},
    {14,
     u"Publicité: Système Tiers: Messages",
     "VEDI014",
     'N',
     300,
     1536,
     3,
     {{1, 18, 2}, {19, 1, 3}, {20, 9, 3}}},
    {15,
     u"Publicité: Système Tiers: Produits",
     "VEDI015",
     'N',
     100,
     1536,
     2,
     {{1, 53, 2}, {54, 10, 3}}},
    {16,
     u"Publicité: Système Tiers: Clients",
     "VEDI016",
     'N',
     100,
     1536,
     2,
     {{1, 53, 2}, {54, 8, 3}}},
    {19,
     u"Télé: Système Tiers: ",
     "VEDI019",
     'N',
     1000,
     4096,
     3,
     {{1, 8, 2}, {9, 10, 3}, {19, 50, 3}}},
    {20,
     u"Artistes",
     "VEDI020",
     'O',
     300,
     1024,
     4,
     {{1, 5, 2}, {6, 10, 3}, {16, 20, 1027}, {46, 1, 19}, {16, 20, 3}}},
    {21,
     u"Voix, Groupe, Sonorité, Catégorie, ...",
     "VEDI021",
     'O',
     980,
     1024,
     2,
     {{1, 10, 2}, {1, 5, 1043}, {11, 10, 1027}}},
    {22,
     u"Morceaux",
     "VEDI022",
     'O',
     900,
     2048,
     6,
     {{1, 8, 2}, {9, 5, 3}, {19, 5, 3}, {64, 5, 3}, {69, 5, 3}, {24, 20, 1027}}},
    {23,
     u"Piles de morceaux par sujet",
     "VEDI023",
     'O',
     100,
     512,
     3,
     {{1, 8, 3}, {9, 11, 3}, {9, 5, 19}, {51, 20, 1027}}},
    {24,
     u"Piles de morceaux par catégorie",
     "VEDI024",
     'O',
     100,
     512,
     3,
     {{1, 8, 3}, {9, 11, 3}, {9, 5, 19}, {51, 20, 1027}}},
    {25, u"Priorités", "VEDI025", 'O', 250, 512, 1, {{1, 10, 2}}},
    {26,
     u"Table des morceaux pour le magnétophone",
     "VEDI026",
     'O',
     150,
     512,
     4,
     {{1, 8, 3}, {9, 19, 3}, {28, 14, 3}, {42, 39, 1027}}},
    {27, u"Conducteur publicité", "VEDI027", 'O', 50, 512, 2, {{1, 14, 2}, {15, 8, 3}}},
    {28,
     u"Evénements musicaux réellement diffusés",
     "VEDI028",
     'O',
     150,
     512,
     3,
     {{1, 16, 2}, {97, 8, 3}, {109, 14, 3}}},
    {29,
     u"Morceaux (Clés complémentaires)",
     "VEDI029",
     'O',
     100,
     512,
     3,
     {{1, 18, 3}, {1, 10, 1043}, {19, 20, 1027}, {11, 8, 3}}},
    {30, u"Squelette des horloges", "VEDI030", 'O', 250, 512, 1, {{1, 8, 2}}},
    {31, u"Pointeurs de start, stop, loop, ...", "VEDI031", 'O', 50, 512, 1, {{1, 11, 2}}},
    {32,
     u"Renseignements complémentaires sur les morceaux",
     "VEDI032",
     'O',
     250,
     1024,
     1,
     {{1, 10, 2}}},
    {33,
     u"Historique des artistes et groupes programmés",
     "VEDI033",
     'O',
     100,
     512,
     3,
     {{1, 16, 2}, {17, 19, 3}, {36, 19, 3}}},
    {34,
     u"Historique des morceaux programmés",
     "VEDI034",
     'O',
     200,
     1024,
     6,
     {{9, 14, 3}, {1, 22, 3}, {23, 54, 1027}, {77, 19, 3}, {96, 19, 3}, {115, 14, 3}}},
    {35,
     u"Historique des événements programmés",
     "VEDI035",
     'O',
     400,
     1024,
     3,
     {{1, 19, 2}, {253, 6, 3}, {1, 10, 19}, {14, 6, 3}}},
    {36,
     u"Base de référence pour les titres",
     "VEDI036",
     'N',
     800,
     1024,
     6,
     {{1, 50, 1026},
      {51, 30, 1027},
      {81, 32, 1027},
      {113, 30, 1027},
      {143, 30, 1027},
      {173, 10, 1027}}},
    {40, u"Morceaux non diffusés", "VEDI040", 'O', 900, 1024, 2, {{1, 8, 3}, {9, 14, 3}}},
    {41,
     u"Convert Entête",
     "VEDI041",
     'N',
     900,
     2048,
     3,
     {{1, 10, 2}, {11, 50, 1027}, {61, 14, 1027}}},
    {42, u"Convert Détail", "VEDI042", 'N', 900, 2048, 1, {{1, 20, 2}}},
    {43, u"Podcast: Emission", "VEDI043", 'O', 4000, 4096, 2, {{1, 8, 2}, {9, 60, 1027}}},
    {44,
     u"Podcast: Articles des Emissions",
     "VEDI044",
     'O',
     4000,
     4096,
     3,
     {{1, 8, 2}, {9, 21, 3}, {30, 60, 1027}}},
    {45,
     u"Podcast: Images des Emissions ou des Articles",
     "VEDI045",
     'O',
     4000,
     4096,
     1,
     {{1, 8, 2}}},
};

// The entry is chosen by row.no and not by the row's place in kRows: file 8 has no row, so the row
// of file 9 stands at place 8 but fills entry 9. row.no has to stay within 0 to 50, as the index
// is not checked here. Each assignment overwrites, so filling a row again gives the same entry;
// the Reserve members are left alone.
void fillRow(const Row& row) {
    TStructureFichierBTR& entry = PbTStructureFichierBTR[static_cast<size_t>(row.no)];
    entry.Libelle = QString::fromUtf16(row.label);
    // Names in kRows have seven characters, so "VEDI043" is stored with one blank behind it. A
    // comparison with an unpadded name has to trim first. The last argument cuts a name longer
    // than eight characters.
    entry.Fichier = QString::fromLatin1(row.file).leftJustified(8, u' ', true);
    entry.Dossier = QString(QChar::fromLatin1(row.dossier));
    entry.Compression = u"N"_s;
    entry.Lng_Enregistrement = row.record;
    entry.Lng_Page = row.page;
    entry.Nb_Cle = row.keys;
    // Counts segments, so an index into Cle is not a key number once a key has several segments.
    // In file 7, Cle[2] and Cle[3] together form key 2, and Cle[4] is key 3.
    size_t k = 0;
    for (const Segment& segment : row.segments) {
        // at() throws on a ninth segment instead of writing past the array.
        TCleFichierBTR& key = entry.Cle.at(k++);
        key.Pos = segment.pos;
        key.Lng = segment.lng;
        key.Flg = segment.flg;
        // Derived here so that readers can follow a key without testing flags: for file 7, flag 19
        // on Cle[2] gives true, and flag 3 on Cle[3] gives false and ends the key.
        key.Suite = (segment.flg & kSegmentedFlag) != 0;
    }
}

} // namespace

// Each row is filled in a step of its own. Calling this again rewrites the same values, including
// any that were changed in the array since.
void InitGeneralData() {
    common::ErrorScope scope(u"Lib_Data_Pervasive:InitGeneralData"_s);
    for (const Row& row : kRows) {
        scope.step([&row] { fillRow(row); });
    }
}

} // namespace Lib_Data_BTRieve

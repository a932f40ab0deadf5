#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace Lib_Data_BTRieve {

enum class FieldType { Text, Integer, Long, Filler };

// One field of a record image: its 0-based offset, its width in bytes, its type, and for a fixed
// array of texts the number of elements (each `width` bytes, element 0 first).
struct Field {
    std::string_view name;
    int32_t offset = 0;
    int32_t width = 0;
    FieldType type = FieldType::Text;
    int16_t count = 1;

    constexpr int32_t end() const { return offset + width * count; }
};

// True when the fields follow one another in order, integers are aligned to their width, and
// all lie inside the image.
consteval bool validLayout(std::span<const Field> fields, int32_t imageLength) {
    int32_t next = 0;
    for (const Field& f : fields) {
        if (f.offset < next || f.width <= 0 || f.count <= 0 || f.end() > imageLength) {
            return false;
        }
        if ((f.type == FieldType::Integer && (f.width != 2 || f.offset % 2 != 0)) ||
            (f.type == FieldType::Long && (f.width != 4 || f.offset % 4 != 0))) {
            return false;
        }
        next = f.end();
    }
    return true;
}

// The record buffer of one database file: the byte image that the engine reads and writes, with
// typed access to its fields. Texts are Windows-1252, left-justified and blank-padded; integers
// are little-endian. Starts filled with zero bytes.
class RecordBuffer {
public:
    explicit RecordBuffer(int32_t imageLength)
        : m_image(imageLength, '\0') {}

    QByteArray& image() { return m_image; }
    const QByteArray& image() const { return m_image; }
    int32_t imageLength() const { return static_cast<int32_t>(m_image.size()); }
    void clear() { m_image.fill('\0'); }

    // The whole field as stored (a field never written reads as NUL characters).
    QString text(const Field& field, int index = 0) const;
    // The field to its length: trailing blanks and NUL characters dropped (a field never
    // written reads as empty).
    QString textToLength(const Field& field, int index = 0) const;
    void setText(const Field& field, const QString& value, int index = 0);
    // True when the field's first byte is NUL: a field that was never written.
    bool startsWithZeroByte(const Field& field, int index = 0) const;
    int16_t integer(const Field& field) const;
    void setInteger(const Field& field, int16_t value);
    int32_t longValue(const Field& field) const;
    void setLong(const Field& field, int32_t value);

private:
    QByteArray m_image;
};

// Shows (file 43).
struct TBtrBuf043 : RecordBuffer {
    static constexpr int32_t kImageLength = 4000;
    static constexpr Field Id{"Id", 0, 8};
    static constexpr Field Libelle{"Libelle", 8, 60};
    static constexpr Field Sujet{"Sujet", 68, 100};
    static constexpr Field Publier{"Publier", 168, 1};
    static constexpr Field Description{"Description", 169, 2048};
    static constexpr Field Lien{"Lien", 2217, 255};
    static constexpr Field DateAPublier{"DateAPublier", 2472, 8};
    static constexpr Field HeureAPublier{"HeureAPublier", 2480, 6};
    static constexpr Field FTPServeur{"FTPServeur", 2486, 100};
    static constexpr Field FTPUser{"FTPUser", 2586, 20};
    static constexpr Field FTPPW{"FTPPW", 2606, 20};
    static constexpr Field FTPDossier{"FTPDossier", 2626, 100};
    static constexpr Field FTPCnx{"FTPCnx", 2726, 2, FieldType::Integer};
    static constexpr Field WebMaster{"WebMaster", 2728, 40};
    static constexpr Field Copyright{"Copyright", 2768, 40};
    static constexpr Field Editeur{"Editeur", 2808, 40};
    static constexpr Field Categorie{"Categorie", 2848, 40};
    static constexpr Field Domaine{"Domaine", 2888, 40};
    static constexpr Field IdxLangue{"IdxLangue", 2928, 2, FieldType::Integer};
    static constexpr Field IdxEncodage{"IdxEncodage", 2930, 2, FieldType::Integer};
    static constexpr Field Journaliste{"Journaliste", 2932, 40};
    static constexpr Field FluxStandard{"FluxStandard", 2972, 1};
    static constexpr Field FluxSpecifique{"FluxSpecifique", 2973, 255};
    static constexpr Field PublierSon{"PublierSon", 3228, 1};
    static constexpr Field FormatFichierSon{"FormatFichierSon", 3229, 255};
    static constexpr Field FTPNoPort{"FTPNoPort", 3484, 5};
    static constexpr Field Reserve{"Reserve", 3489, 511, FieldType::Filler};
    static constexpr std::array kFields{
        Id,          Libelle,      Sujet,          Publier,    Description,
        Lien,        DateAPublier, HeureAPublier,  FTPServeur, FTPUser,
        FTPPW,       FTPDossier,   FTPCnx,         WebMaster,  Copyright,
        Editeur,     Categorie,    Domaine,        IdxLangue,  IdxEncodage,
        Journaliste, FluxStandard, FluxSpecifique, PublierSon, FormatFichierSon,
        FTPNoPort,   Reserve};
    static_assert(validLayout(kFields, kImageLength) && kFields.back().end() == kImageLength);

    TBtrBuf043()
        : RecordBuffer(kImageLength) {}
};

// Episodes (file 44). The image is 4008 bytes (the filler is declared 225 wide); only the first
// 4000 are stored.
struct TBtrBuf044 : RecordBuffer {
    static constexpr int32_t kImageLength = 4008;
    static constexpr Field Id{"Id", 0, 8};
    static constexpr Field IdEmission{"IdEmission", 8, 8};
    static constexpr Field Ordre{"Ordre", 16, 5};
    static constexpr Field IdMorceau{"IdMorceau", 21, 8};
    static constexpr Field Libelle{"Libelle", 29, 60};
    static constexpr Field Sujet{"Sujet", 89, 100};
    static constexpr Field Description{"Description", 189, 2048};
    static constexpr Field Lien{"Lien", 2237, 255};
    static constexpr Field DateAPublier{"DateAPublier", 2492, 8};
    static constexpr Field HeureAPublier{"HeureAPublier", 2500, 6};
    static constexpr Field FichierLocal{"FichierLocal", 2506, 255};
    static constexpr Field NomURL{"NomURL", 2761, 255};
    static constexpr Field IdxType{"IdxType", 3016, 2, FieldType::Integer};
    static constexpr Field FormatSon{"FormatSon", 3018, 4};
    static constexpr Field FrequenceSon{"FrequenceSon", 3024, 4, FieldType::Long};
    static constexpr Field BitRate{"BitRate", 3028, 2, FieldType::Integer};
    static constexpr Field Auteur{"Auteur", 3030, 40};
    static constexpr Field URL{"URL", 3070, 100};
    static constexpr Field Commentaires{"Commentaires", 3170, 100};
    static constexpr Field Source{"Source", 3270, 40};
    static constexpr Field Categorie{"Categorie", 3310, 40};
    static constexpr Field Domaine{"Domaine", 3350, 40};
    static constexpr Field LienPermanent{"LienPermanent", 3390, 2, FieldType::Integer};
    static constexpr Field GUID{"GUID", 3392, 40};
    static constexpr Field Journaliste{"Journaliste", 3432, 40};
    static constexpr Field Publier{"Publier", 3472, 1};
    static constexpr Field TailleFichierSon{"TailleFichierSon", 3476, 4, FieldType::Long};
    static constexpr Field FluxStandard{"FluxStandard", 3480, 1};
    static constexpr Field FluxSpecifique{"FluxSpecifique", 3481, 255};
    static constexpr Field Publication{"Publication", 3736, 1};
    static constexpr Field DatePublication{"DatePublication", 3737, 8};
    static constexpr Field HeurePublication{"HeurePublication", 3745, 6};
    static constexpr Field DateCreation{"DateCreation", 3751, 14};
    static constexpr Field DateModification{"DateModification", 3765, 14};
    static constexpr Field SonPublie{"SonPublie", 3779, 1};
    static constexpr Field Reserve{"Reserve", 3780, 225, FieldType::Filler};
    static constexpr std::array kFields{Id,
                                        IdEmission,
                                        Ordre,
                                        IdMorceau,
                                        Libelle,
                                        Sujet,
                                        Description,
                                        Lien,
                                        DateAPublier,
                                        HeureAPublier,
                                        FichierLocal,
                                        NomURL,
                                        IdxType,
                                        FormatSon,
                                        FrequenceSon,
                                        BitRate,
                                        Auteur,
                                        URL,
                                        Commentaires,
                                        Source,
                                        Categorie,
                                        Domaine,
                                        LienPermanent,
                                        GUID,
                                        Journaliste,
                                        Publier,
                                        TailleFichierSon,
                                        FluxStandard,
                                        FluxSpecifique,
                                        Publication,
                                        DatePublication,
                                        HeurePublication,
                                        DateCreation,
                                        DateModification,
                                        SonPublie,
                                        Reserve};
    static_assert(validLayout(kFields, kImageLength));

    TBtrBuf044()
        : RecordBuffer(kImageLength) {}
};

// Show images (file 45). The fields end at 3994; the buffer holds the 4000 stored bytes.
struct TBtrBuf045 : RecordBuffer {
    static constexpr int32_t kImageLength = 4000;
    static constexpr Field IdEmission{"IdEmission", 0, 8};
    static constexpr Field Titre{"Titre", 8, 60};
    static constexpr Field Description{"Description", 68, 2048};
    static constexpr Field Lien{"Lien", 2116, 255};
    static constexpr Field FichierLocal{"FichierLocal", 2371, 255};
    static constexpr Field URL{"URL", 2626, 255};
    static constexpr Field TypeDimension{"TypeDimension", 2882, 2, FieldType::Integer};
    static constexpr Field Verrouillage{"Verrouillage", 2884, 2, FieldType::Integer};
    static constexpr Field SliderV{"SliderV", 2886, 2, FieldType::Integer};
    static constexpr Field SliderH{"SliderH", 2888, 2, FieldType::Integer};
    static constexpr Field Publier{"Publier", 2890, 1};
    static constexpr Field Largeur{"Largeur", 2892, 4, FieldType::Long};
    static constexpr Field Hauteur{"Hauteur", 2896, 4, FieldType::Long};
    static constexpr Field Reserve{"Reserve", 2900, 1094, FieldType::Filler};
    static constexpr std::array kFields{
        IdEmission,   Titre,   Description, Lien,    FichierLocal, URL,     TypeDimension,
        Verrouillage, SliderV, SliderH,     Publier, Largeur,      Hauteur, Reserve};
    static_assert(validLayout(kFields, kImageLength) && kFields.back().end() == 3994);

    TBtrBuf045()
        : RecordBuffer(kImageLength) {}
};

// Artists (file 20): the fields this program reads.
struct TBtrBuf020 : RecordBuffer {
    static constexpr int32_t kImageLength = 300;
    static constexpr Field Code{"Code", 0, 5};
    static constexpr Field Libelle{"Libelle", 15, 30};
    static constexpr Field LibelleBis{"LibelleBis", 146, 30};
    static constexpr std::array kFields{Code, Libelle, LibelleBis};
    static_assert(validLayout(kFields, kImageLength));

    TBtrBuf020()
        : RecordBuffer(kImageLength) {}
};

// Code table (file 21): categories and their extensions.
struct TBtrBuf021 : RecordBuffer {
    static constexpr int32_t kImageLength = 980;
    static constexpr Field Type{"Type", 0, 5};
    static constexpr Field Code{"Code", 5, 5};
    static constexpr Field Libelle{"Libelle", 10, 30};
    static constexpr Field Donnees{"Donnees", 40, 940};
    static constexpr std::array kFields{Type, Code, Libelle, Donnees};
    static_assert(validLayout(kFields, kImageLength) && kFields.back().end() == kImageLength);

    TBtrBuf021()
        : RecordBuffer(kImageLength) {}
};

// Tracks (file 22). The image is 910 bytes; the 900 stored ones leave the last field alone.
struct TBtrBuf022 : RecordBuffer {
    static constexpr int32_t kImageLength = 910;
    static constexpr Field Code{"Code", 0, 8};
    static constexpr Field CodeArtiste{"CodeArtiste", 8, 5, FieldType::Text, 2};
    static constexpr Field Titre{"Titre", 23, 40};
    static constexpr Field CodeCategorie{"CodeCategorie", 68, 5};
    static constexpr Field Version{"Version", 805, 20};
    static constexpr std::array kFields{Code, CodeArtiste, Titre, CodeCategorie, Version};
    static_assert(validLayout(kFields, kImageLength));

    TBtrBuf022()
        : RecordBuffer(kImageLength) {}
};

// Recorder table (file 26).
struct TBtrBuf026 : RecordBuffer {
    static constexpr int32_t kImageLength = 152;
    static constexpr Field Code{"Code", 0, 8};
    static constexpr Field Lecteur{"Lecteur", 111, 1};
    static constexpr std::array kFields{Code, Lecteur};
    static_assert(validLayout(kFields, kImageLength));

    TBtrBuf026()
        : RecordBuffer(kImageLength) {}
};

extern TBtrBuf020 PbTBtrBuf020;
extern TBtrBuf021 PbTBtrBuf021;
extern TBtrBuf022 PbTBtrBuf022;
extern TBtrBuf026 PbTBtrBuf026;
extern TBtrBuf043 PbTBtrBuf043;
extern TBtrBuf044 PbTBtrBuf044;
extern TBtrBuf045 PbTBtrBuf045;

// Image length of file `fileNo`'s record buffer; 0 for a file without buffer.
[[nodiscard]] int32_t recordImageLength(int16_t fileNo);
// The record buffer of file `fileNo`; nullptr for a file without buffer. The buffers of the
// files whose fields this program never reads are opaque images of their length.
[[nodiscard]] RecordBuffer* Buffer(int16_t fileNo);

// The byte image of file `fileNo`'s record buffer: the data buffer of every engine call on
// that file. Lives for the program's life; starts filled with zero bytes.
[[nodiscard]] QByteArray& recordImage(int16_t fileNo);
// True for the files that have a record buffer.
[[nodiscard]] bool ABuffer(int16_t fileNo);

} // namespace Lib_Data_BTRieve

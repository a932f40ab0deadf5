/*
 * Builds the tag fields for an import from the pages or for an automatically tagged track, and
 * picks the comment, note and picture files that go with them. Both builders start from an empty
 * TagFields, so a field without a source stays empty. The two list functions put paths together
 * without looking at the disk; firstFound does the looking and stops at its first hit, so the
 * order of a list is its priority.
 */
#include "tags/tag_sources.h"

#include "common/lib_main_fichiers.h"
#include "common/vb_text.h"

using namespace Qt::StringLiterals;

namespace tags {

bool onlyWhiteSpace(const QString& text) {
    return text.trimmed().isEmpty();
}

namespace {

// The first value that is not blank, trimmed; empty when all are blank.
QString firstFilled(std::initializer_list<QString> values) {
    // Order in the braces is the priority: {" ", " Ann ", "Bob"} gives "Ann".
    for (const QString& v : values) {
        if (!onlyWhiteSpace(v)) {
            return v.trimmed();
        }
    }
    return {};
}

} // namespace

TagFields importedFields(const PageTexts& p, const std::optional<QDateTime>& publication) {
    TagFields f;
    f.artiste = firstFilled({p.episodeJournalist, p.episodeAuthor, p.showJournalist});
    f.title = firstFilled({p.episodeTitle, p.showTitle});
    f.subtitle = firstFilled({p.episodeSubject, p.showSubject});
    f.genre = p.showCategory;
    // The episode's year wins over the show's, and the current year is the last resort. The number
    // is padded to four digits, so 987 becomes "0987".
    f.year =
        u"%1"_s.arg(p.episodeYear.value_or(p.showYear.value_or(p.currentYear)), 4, 10, QChar(u'0'));
    f.publication = publication;
    f.language = p.language;
    f.publisher = p.showPublisher;
    f.composer = firstFilled({p.episodeJournalist, p.showJournalist});
    f.copyright = p.showCopyright;
    f.owner = firstFilled({p.episodeAuthor, p.showPublisher});
    f.radioName = p.radioName;
    f.radioOwner = p.radioOwner;
    f.uniqueFileIdentifier = p.episodeGuid;
    f.software = u"Tarvik"_s;
    return f;
}

QString importedComment(const QString& firstLine, const QString& showText) {
    // The blank test trims, but the line itself is returned with its outer spaces kept.
    if (!onlyWhiteSpace(firstLine)) {
        return firstLine;
    }
    return onlyWhiteSpace(showText) ? QString() : showText;
}

TagFields automaticFields(const TrackFacts& t, const std::optional<QDateTime>& publication) {
    TagFields f;
    if (!t.artistNames) {
        f.artiste = u"Artiste: "_s + t.artistCode;
    } else {
        // When a record exists but both of its names are blank, the artist stays empty; artistCode
        // is used just when there is no record.
        const QString second = common::trimBlanks(t.artistNames->first);
        f.artiste = second.isEmpty() ? common::trimBlanks(t.artistNames->second) : second;
    }
    f.title = common::trimBlanks(t.title);
    f.genre = u"Speech"_s;
    f.year = QString::number(t.year);
    f.publication = publication;
    f.language = t.language;
    f.publisher = t.publisher;
    f.copyright = t.copyright;
    f.radioName = t.radioName;
    f.radioOwner = t.radioOwner;
    f.software = u"Tarvik"_s;
    return f;
}

std::vector<FoundFile> trackNotes(const QString& notesFolder, const QString& trackCode) {
    // The subfolder is joined on directly, so notesFolder must end with its own separator.
    return {{notesFolder + u"Disque\\"_s + trackCode + u".Rtf"_s, u"RTF File workshop found: "_s},
            {notesFolder + u"Artiste\\"_s + trackCode + u".Rtf"_s, u"File RTF artist found: "_s}};
}

std::vector<FoundFile> trackPictures(const QString& sharedFolder, const QString& trackCode) {
    std::vector<FoundFile> pictures;
    for (const auto& [folder, text] :
         {std::pair{u"Morceau\\"_s, u"File picture workshop found: "_s},
          std::pair{u"Artiste\\"_s, u"File picture artist found: "_s},
          std::pair{u"Categorie\\"_s, u"File picture category found: "_s}}) {
        pictures.push_back({sharedFolder + u"Image\\"_s + folder + trackCode + u".jpg"_s, text});
    }
    return pictures;
}

std::optional<QString> noteComment(const QString& noteText) {
    // Trimming serves the test alone; a note that has text keeps its leading and trailing blanks.
    if (common::trimBlanks(noteText).isEmpty()) {
        return std::nullopt;
    }
    return noteText;
}

std::optional<FoundFile> firstFound(const std::vector<FoundFile>& files, const QString& caller,
                                    bool withContent) {
    for (const FoundFile& f : files) {
        if (Lib_Main::File_Exist(f.path, caller, withContent)) {
            return f;
        }
    }
    return std::nullopt;
}

} // namespace tags

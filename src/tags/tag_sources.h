#pragma once

// Where the tag window's fields come from: an import from the main window's episode and show
// pages, or the automatic tagging of a converted sound from its track. Plain values in, the
// fields to show out.
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "tags/tag_fields.h"

namespace tags {

// The texts of the episode and show pages that an import reads.
struct PageTexts {
    QString episodeTitle, episodeSubject, episodeAuthor, episodeGuid, episodeJournalist;
    QString showTitle, showSubject, showCopyright, showPublisher, showCategory, showJournalist;
    QString language;
    // The years of the episode's and the show's publication dates, when they hold one.
    std::optional<int> episodeYear, showYear;
    int currentYear = 0;
    // The options window's radio name and owner.
    QString radioName, radioOwner;
};

// The fields an import gives; the publication date stays `publication`.
[[nodiscard]] TagFields importedFields(const PageTexts& pages,
                                       const std::optional<QDateTime>& publication);

// The comment an import adds: the first line of the first description that is not blank (the
// episode's, else the show's), else the show's description whole; nothing when it is blank.
[[nodiscard]] QString importedComment(const QString& firstLine, const QString& showText);

// What the automatic tagging knows of a track and the settings.
struct TrackFacts {
    QString title;
    QString artistCode;
    // The artist's record, when there is one: its second name, its name.
    std::optional<std::pair<QString, QString>> artistNames;
    int year = 0;
    QString language, publisher, copyright, radioName, radioOwner;
};

// The fields the automatic tagging gives; the publication date stays `publication`.
[[nodiscard]] TagFields automaticFields(const TrackFacts& track,
                                        const std::optional<QDateTime>& publication);

// A file the automatic tagging looks for and the log text that names it when found.
struct FoundFile {
    QString path;
    QString logText;
};
// The track's notes, "Disque" before "Artiste", in the notes folder.
[[nodiscard]] std::vector<FoundFile> trackNotes(const QString& notesFolder,
                                                const QString& trackCode);
// The track's pictures: its own, else its artist's, else its category's, in the shared folder.
[[nodiscard]] std::vector<FoundFile> trackPictures(const QString& sharedFolder,
                                                   const QString& trackCode);

// The comment a track's note gives: its plain text, nothing when it is blank.
[[nodiscard]] std::optional<QString> noteComment(const QString& noteText);

// The first of `files` that exists (with content when `withContent`: an empty picture counts as
// missing), names found whatever their letter case; nothing when none does. `caller` names the
// procedure in the log.
[[nodiscard]] std::optional<FoundFile> firstFound(const std::vector<FoundFile>& files,
                                                  const QString& caller, bool withContent);

// True for a text of white space only, or empty.
[[nodiscard]] bool onlyWhiteSpace(const QString& text);

// The descriptions the program gives the comments and pictures it adds.
inline constexpr char16_t kCommentDescription[] = u"Description du commentaire";
inline constexpr char16_t kPictureDescription[] = u"Description de l'image";

} // namespace tags

#pragma once

// The program's real file dialog, shown for all files and answered by a name typed in it.
#include <QString>
#include <optional>

#include "file_dialog_probe.h"
#include "platform/win/msgbox.h"

namespace platformtest {

// What the dialog did with the name typed, and the answer the program got (none when cancelled).
struct TypedAnswer {
    testsupport::TypedFileDialog seen;
    std::optional<QString> chosen;
};

// Shows the program's file dialog of `kind` on the suite's folder `folder`, for all files, types
// `typed` in its name box and hands it over by `press`.
inline TypedAnswer
answerTyped(platform::win::FileDialogRequest::Kind kind, const QString& folder,
            const QString& typed,
            testsupport::TypedNamePress press = testsupport::TypedNamePress::Button) {
    platform::win::FileDialogRequest request;
    request.kind = kind;
    request.title = kind == platform::win::FileDialogRequest::Kind::SaveFile
                        ? QStringLiteral("Enregistrer sous")
                        : QStringLiteral("Fichier");
    request.initialFolder = folder;
    request.filter = QStringLiteral("Tous|*.*");
    TypedAnswer answer;
    answer.seen = testsupport::typeInRealFileDialog(
        [&] { answer.chosen = platform::win::showFileDialog(request); }, typed, press);
    return answer;
}

} // namespace platformtest

#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace platform::win {

// The standard message box's button sets, icons, default buttons and answers, with the system's
// values so that callers can combine them as the suite does (vbCritical + vbAbortRetryIgnore).
namespace mb {
inline constexpr int32_t vbOKOnly = 0;
inline constexpr int32_t vbOKCancel = 1;
inline constexpr int32_t vbAbortRetryIgnore = 2;
inline constexpr int32_t vbYesNoCancel = 3;
inline constexpr int32_t vbYesNo = 4;
inline constexpr int32_t vbRetryCancel = 5;
inline constexpr int32_t vbCritical = 16;
inline constexpr int32_t vbQuestion = 32;
inline constexpr int32_t vbExclamation = 48;
inline constexpr int32_t vbInformation = 64;
inline constexpr int32_t vbDefaultButton1 = 0;
inline constexpr int32_t vbDefaultButton2 = 256;
inline constexpr int32_t vbDefaultButton3 = 512;
inline constexpr int32_t vbSystemModal = 4096;
inline constexpr int32_t vbMsgBoxSetForeground = 65536;

inline constexpr int32_t vbOK = 1;
inline constexpr int32_t vbCancel = 2;
inline constexpr int32_t vbAbort = 3;
inline constexpr int32_t vbRetry = 4;
inline constexpr int32_t vbIgnore = 5;
inline constexpr int32_t vbYes = 6;
inline constexpr int32_t vbNo = 7;
} // namespace mb

// What a box closed at the end of the program answers: no button at all.
inline constexpr int32_t kNoAnswer = 0;

struct MsgBoxRequest {
    QString prompt;
    int32_t buttons = 0;
    QString title;
};

// Every standard message box of the program goes through here. Tests install an answerer, which
// replies without a window; without one, a real modal Qt message box is shown. Once the program
// is ending, open boxes close and new ones are not shown: both answer kNoAnswer.
// Without an owner, the box belongs to the active window, else to the window of the box before
// it while that window is shown; it is centred on its owner.
using MsgBoxAnswerer = std::function<int32_t(const MsgBoxRequest&)>;
int32_t MsgBox(const QString& prompt, int32_t buttons, const QString& title,
               QWidget* owner = nullptr);
void setMsgBoxAnswerer(MsgBoxAnswerer answerer);
bool hasMsgBoxAnswerer();
// Forgets the window of the last box shown.
void resetMsgBoxOwner();
// The main window that setMainBoxOwner named, while it lives.
[[nodiscard]] QWidget* mainBoxOwner();

// Places a box, about to be shown or shown, with its centre on its owner's centre (frames
// counted as the owner's frame shows them), kept on the owner's screen.
void centerOnOwner(QWidget* box, const QWidget* owner);

// While one lives, the boxes that the code of its scope raises belong to a background road (a
// publication request) that nobody at the station asked for: each is titled `title`, then its own
// title after " - ", owned by the main window rather than by the window the person works in, and
// placed apart from every box of the person's that is open, so that nobody takes it for the
// answer to their own. It opens without taking the keyboard and without stopping the person's
// windows (the keys they type go on where they meant them), and "Abandonner" is never its
// default: it waits for a click, or for the person to move to it. A box raised by a handler that
// runs in events the scope's code processes (a person's click handed over in a wait or in a box's
// loop) stays the person's.
class RoadBoxes {
public:
    explicit RoadBoxes(QString title);
    ~RoadBoxes();
    RoadBoxes(const RoadBoxes&) = delete;
    RoadBoxes& operator=(const RoadBoxes&) = delete;

    // The scope whose own code raises a box now; null when that box is the person's.
    [[nodiscard]] static const RoadBoxes* raising();
    // The title a box of the road shows for a box titled `title`.
    [[nodiscard]] QString boxTitle(const QString& title) const;

private:
    QString m_title;
    int m_pumpDepth = 0;
    int m_loopLevel = 0;
    const RoadBoxes* m_outer = nullptr;
};

// Where a box whose frame is `frame` goes so that it covers none of the frames `others` (the
// person's open boxes, the newest last) within `room`: where it is when it covers none; else just
// below, to the right of, above or to the left of the newest, the first side with the room; else,
// with room on no side, down and to the right of the newest by `step` both ways, so that the
// other's title and a corner still show.
[[nodiscard]] QPoint placedApart(const QRect& frame, const QList<QRect>& others, const QRect& room,
                                 int step);

// File and folder choices of the common dialog and the folder browser, answered the same way.
struct FileDialogRequest {
    enum class Kind { OpenFile, SaveFile, Folder };
    Kind kind = Kind::OpenFile;
    QString title;
    QString initialFolder; // Windows path
    QString filter;        // the common dialog's "Text|*.txt|All|*.*" form
    int filterIndex = 1;
    QString fileName; // Windows path
    // The save dialog asks about an existing file only when its caller wants it to; a caller
    // that asks itself leaves this off, so the user gets one question.
    bool overwritePrompt = false;
};
// The chosen Windows path, or nothing when the user cancels.
using FileDialogAnswerer = std::function<std::optional<QString>(const FileDialogRequest&)>;
std::optional<QString> showFileDialog(const FileDialogRequest& request, QWidget* owner = nullptr);
void setFileDialogAnswerer(FileDialogAnswerer answerer);

} // namespace platform::win

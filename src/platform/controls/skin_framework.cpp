/*
 * Turns a skin file's section into a Qt style sheet and keeps it on the windows that want it.
 * LoadSkin reads four colours through cssColour, builds the sheet with sheetOf and hands it to
 * spread(), which sets it on the registered windows and, with the option bit, on the whole
 * application. ApplyWindow registers a window and styles it at once. m_ownsApplicationSheet
 * records whether the application's sheet was set here, so that a sheet set elsewhere is not
 * cleared.
 */
#include "platform/controls/skin_framework.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QWidget>
#include <optional>

#include "platform/controls/control_error.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

using namespace Qt::StringLiterals;

namespace platform::controls {

namespace {

constexpr int32_t kFileNotFound = 53;

// Accepts exactly three whole numbers from 0 to 255, spaces allowed: "12, 200,7" gives "rgb(12,
// 200, 7)", while "12,200" or a channel of 256 gives nothing.
std::optional<QString> cssColour(const win::profile::IniDocument& skin, const QString& section,
                                 const QString& key) {
    const std::optional<QString> text = skin.value(section, key);
    if (!text) {
        return std::nullopt;
    }
    const QStringList parts = text->split(u',');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    QStringList channels;
    for (const QString& part : parts) {
        bool ok = false;
        const int c = part.trimmed().toInt(&ok);
        if (!ok || c < 0 || c > 255) {
            return std::nullopt;
        }
        channels << QString::number(c);
    }
    return u"rgb(%1)"_s.arg(channels.join(u", "_s));
}

// The border colour also serves as the text colour of disabled buttons.
QString sheetOf(const QString& face, const QString& text, const QString& border,
                const QString& accent) {
    return uR"(QPushButton { background-color: %1; color: %2; border: 1px solid %3;
 border-radius: 2px; padding: 2px 3px; }
QPushButton:hover { background-color: %4; }
QPushButton:disabled { color: %3; }
QTabBar::tab { background-color: %1; color: %2; border: 1px solid %3; padding: 4px 12px; }
QTabBar::tab:selected { background-color: %4; }
QHeaderView::section { background-color: %1; color: %2; border: 1px solid %3; padding: 2px; }
QMenuBar { background-color: %1; color: %2; }
)"_s.arg(face, text, border, accent);
}

} // namespace

SkinFramework::SkinFramework(QObject* parent)
    : QObject(parent) {}

SkinFramework::~SkinFramework() {
    // The application object may already be gone when this is destroyed.
    if (m_ownsApplicationSheet && qApp != nullptr) {
        qApp->setStyleSheet(QString());
    }
}

QStringList SkinFramework::EnumerateSkins(const QString& folder, bool subFolders) const {
    QStringList skins;
    QDirIterator it(win::toNativePath(folder), QDir::Files,
                    subFolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        skins << win::fromNativePath(it.next());
    }
    // The directory iterator promises no order, so sorting keeps the list stable.
    skins.sort();
    return skins;
}

void SkinFramework::LoadSkin(const QString& skinPath, const QString& settingsName) {
    if (skinPath.isEmpty() && settingsName.isEmpty()) {
        m_skinPath.clear();
        m_settingsName.clear();
        m_styleSheet.clear();
        spread();
        return;
    }
    const QString native = win::toNativePath(skinPath);
    const std::optional<win::profile::IniDocument> skin =
        QFileInfo(native).isFile() ? win::profile::load(native) : std::nullopt;
    // A missing section raises the same error as a missing file.
    if (!skin || !skin->hasSection(settingsName)) {
        throw ControlError(kFileNotFound, u"File not found"_s);
    }
    const auto face = cssColour(*skin, settingsName, u"Face"_s);
    const auto text = cssColour(*skin, settingsName, u"Text"_s);
    const auto border = cssColour(*skin, settingsName, u"Border"_s);
    const auto accent = cssColour(*skin, settingsName, u"Accent"_s);
    if (!face || !text || !border || !accent) {
        raiseInvalidPropertyValue();
    }
    // Members change only after every check has passed, so a failed load leaves the current skin
    // whole.
    m_skinPath = skinPath;
    m_settingsName = settingsName;
    m_styleSheet = sheetOf(*face, *text, *border, *accent);
    spread();
}

void SkinFramework::ApplyWindow(QWidget* window) {
    if (window == nullptr) {
        raiseInvalidPropertyValue();
    }
    // A window passed twice is listed once but still gets the current sheet.
    if (!m_windows.contains(window)) {
        m_windows.append(window);
    }
    window->setStyleSheet(m_styleSheet);
}

void SkinFramework::setApplyOptions(int32_t options) {
    m_options = options;
    spread();
}

// Windows destroyed since they were registered read as null here and are left out.
QList<QWidget*> SkinFramework::windows() const {
    QList<QWidget*> list;
    for (const QPointer<QWidget>& w : m_windows) {
        if (!w.isNull()) {
            list << w.data();
        }
    }
    return list;
}

void SkinFramework::spread() {
    for (QWidget* w : windows()) {
        w->setStyleSheet(m_styleSheet);
    }
    // Clearing the option bit takes the application's sheet away again, while registered windows
    // keep theirs.
    if ((m_options & kApplyEveryWindow) != 0) {
        qApp->setStyleSheet(m_styleSheet);
        m_ownsApplicationSheet = true;
    } else if (m_ownsApplicationSheet) {
        qApp->setStyleSheet(QString());
        m_ownsApplicationSheet = false;
    }
}

} // namespace platform::controls

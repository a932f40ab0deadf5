#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;

namespace platform::controls {

// The skin control: a skin file gives the colours of the window parts that the program's look
// does not colour itself (buttons, tabs, grid headers, menus), turned into a style sheet.
//
// A skin file is an INI file under the styles folder, one section per skin settings name
// ("[NormalThallos.ini]"), each key a colour as "red,green,blue": Face (buttons, tabs and
// headers), Text, Border and Accent (the selected tab, the button under the pointer).
class SkinFramework : public QObject {
    Q_OBJECT

public:
    // Option bit: the skin goes to every window of the program, not only to those passed to
    // ApplyWindow.
    static constexpr int32_t kApplyEveryWindow = 1;

    explicit SkinFramework(QObject* parent = nullptr);
    ~SkinFramework() override;

    // The skin files found under the styles folder (and its sub-folders when asked).
    QStringList EnumerateSkins(const QString& folder, bool subFolders) const;
    // Loads the skin file's settings section; two empty texts remove the skin. A missing file or
    // section raises 53 and leaves the current skin.
    void LoadSkin(const QString& skinPath, const QString& settingsName);
    // Gives the window the current skin, now and at every later load.
    void ApplyWindow(QWidget* window);
    int32_t ApplyOptions() const { return m_options; }
    void setApplyOptions(int32_t options);

    QString skinPath() const { return m_skinPath; }
    QString settingsName() const { return m_settingsName; }
    // The style sheet of the current skin, empty without one.
    QString styleSheet() const { return m_styleSheet; }
    QList<QWidget*> windows() const;

private:
    void spread();

    QString m_skinPath;
    QString m_settingsName;
    QString m_styleSheet;
    int32_t m_options = 0;
    bool m_ownsApplicationSheet = false;
    QList<QPointer<QWidget>> m_windows;
};

} // namespace platform::controls

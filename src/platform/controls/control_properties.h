#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <source_location>

class QObject;
class QWidget;

// Controls reached by member name, as the system drives its outside controls: a stand-in carries
// its type name (Q_CLASSINFO "TypeName") and its properties (Q_PROPERTY with the system's
// names); a plain Qt widget takes the type name of its kind and the few properties that the
// program sets on that kind.
namespace platform::controls {

// The number a control raises for a member it does not have.
inline constexpr int32_t kUnsupportedMember = 438;

[[noreturn]] void
raiseUnsupportedMember(std::source_location where = std::source_location::current());

// The class name of the control without its library ("TextBox", "SftTabs"); empty for a widget
// that is none of the program's controls (layout containers, the inner parts of a control).
QString typeName(const QObject* control);

// A property by member name; a path reaches a property of a property ("Tabs.Current",
// "Font.Bold"). A member the control lacks raises 438; a value it refuses raises 380.
QVariant getProperty(const QObject* control, QStringView path);
void setProperty(QObject* control, QStringView path, const QVariant& value);

// Marks a widget that a stand-in builds as part of itself: it is no control of the window.
void markAsPart(QWidget* part);
bool isPart(const QWidget* widget);

// Paints a Windows colour into the widget's background role (`fill`: the widget paints its
// whole background, not only its entry field).
void paintBackColor(QWidget* widget, int32_t colour, bool fill);

} // namespace platform::controls

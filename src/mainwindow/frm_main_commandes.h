#pragma once

// What the show page's and the episode page's buttons share.
#include <QString>
#include <QStringView>
#include <cstdint>

class Cls_Time;
class Frm_Main;
namespace platform::controls {
class DTPicker;
class TextBox;
} // namespace platform::controls

namespace commands {

// The file choice filter of the specific feed templates.
inline constexpr QStringView kTemplateFilter =
    u"html|*.htm; *.html|php|*.php;|xml|*.xml;|tous|*.*;";

// Width of the path fields of the records (image, sound and template files).
inline constexpr int32_t kPathWidth = 255;

// A standard box with the main window's caption as its title; the answer.
int32_t message(Frm_Main* main, const QString& texte, int32_t style);

// The GMT text of the publication moment that a page's date and time pickers show: that day at
// that hour and minute, in Greenwich time with the offset in force at that moment. When the
// pickers show no date, Greenwich time now.
QString gmtText(Cls_Time& temps, const platform::controls::DTPicker* date,
                const platform::controls::DTPicker* hour);

// The file choice of a path field: the dialog starts on the field's text, else on the path
// remembered, else in the program's folder. A chosen path is remembered and written into the
// field; true when it was. Cancel, a blank answer or a path too long for the field change nothing.
bool chooseFile(Frm_Main* main, platform::controls::TextBox* champ, QString& remembered,
                const QString& filter);

// Opens a web address in the system's browser, the address as one argument.
void openAddress(Frm_Main* main, const QString& address);

// Opens the template typed in the field in the text viewer; a blank field opens the viewer
// without a file, a file that is not there is reported. `appelant` names the handler.
void editTemplate(Frm_Main* main, const QString& file, const QString& caller);

// Hands a publication request to listener 0 of the options window, as a request received on it;
// the publication runs before this returns.
void publish(const QString& request);

} // namespace commands

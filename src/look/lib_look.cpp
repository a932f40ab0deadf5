/*
 * Picks a style number, loads the skin that goes with it, and recolours the controls of a window
 * to match. InitGeneralLook keeps the number in PbLStyleLook and LookFenetre reads it there, so a
 * window dressed before that call takes the colours of style 0. For one window, collectControls
 * lists the controls, backgroundsOf turns mode and style into two colours, and three passes
 * follow: panels, all controls by type, then captions. Properties are read and set through
 * Statements, so a control that refuses one does not stop the rest.
 */
#include "look/lib_look.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QScrollArea>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <array>
#include <optional>

#include "common/errors.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_globals.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "look/caption_fit.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/control_properties.h"
#include "platform/controls/skin_framework.h"
#include "platform/controls/win_colour.h"

using namespace Qt::StringLiterals;
using platform::controls::kButtonFace;
using platform::controls::kButtonShadow;
using platform::controls::kWindowBackground;
using platform::controls::RGB;

namespace Lib_Look {

// 0 is also a real style, so the value does not tell whether InitGeneralLook has run.
int32_t PbLStyleLook = 0;
int32_t PbLCadreLook = 0;

void resetLook() {
    PbLStyleLook = 0;
    PbLCadreLook = 0;
}

namespace {

constexpr int32_t kDefaultStyle = 17;
// Both style tables have kLastStyle + 1 rows and the range tests use the same bound, so a new
// style needs a row in each table.
constexpr int32_t kLastStyle = 20;

// The skin of each style, appended to the styles folder, its settings and its frame flag.
struct StyleLook {
    const char16_t* skin;
    const char16_t* settings;
    int32_t cadre;
};
// Indexed by style number, so reordering the rows would change what a number kept in the registry
// means: 17 loads the Thallos skin with frame flag 1. The last row has no skin, and
// InitGeneralLook then loads with empty names.
constexpr std::array<StyleLook, kLastStyle + 1> kStyles{{
    {u"\\Vista.cjstyles", u"NormalBlack.ini", 0},
    {u"\\Vista.cjstyles", u"NormalBlack2.ini", 0},
    {u"\\Vista.cjstyles", u"NormalBlue.ini", 0},
    {u"\\Vista.cjstyles", u"NormalSilver.ini", 0},
    {u"\\WinXP.Royale.cjstyles", u"NormalRoyale.ini", 1},
    {u"\\WinXP.Luna.cjstyles", u"NormalBlue.ini", 1},
    {u"\\WinXP.Luna.cjstyles", u"NormalHomeStead.ini", 1},
    {u"\\WinXP.Luna.cjstyles", u"NormalMetallic.ini", 1},
    {u"\\Codejock.cjstyles", u"NormalBlue.ini", 1},
    {u"\\Codejock.cjstyles", u"NormalBlack.ini", 1},
    {u"\\Office2007.cjstyles", u"NormalVistaBlue.ini", 1},
    {u"\\Office2007.cjstyles", u"LightBlue.ini", 1},
    {u"\\Office2007.cjstyles", u"NormalAqua.ini", 1},
    {u"\\Office2007.cjstyles", u"NormalVistaSilver.ini", 1},
    {u"\\Office2007.cjstyles", u"NormalBlack.ini", 1},
    {u"\\iTunes", u"Normalitunes.ini", 0},
    {u"\\Le5", u"NormalBlue.ini", 1},
    {u"\\Thallos.cjstyles", u"NormalThallos.ini", 1},
    {u"\\Tiger.cjstyles", u"NormalAppleB.ini", 0},
    {u"\\Tiger.cjstyles", u"NormalAppleG.ini", 0},
    {nullptr, nullptr, 1},
}};

// Mode 1: the control background of each style; the panels take it too except under 0 to 3.
constexpr std::array<int32_t, kLastStyle + 1> kControlBackground{
    kButtonFace,        kButtonFace,        kButtonFace,        kButtonFace,
    RGB(240, 240, 240), RGB(236, 233, 216), RGB(236, 233, 216), RGB(224, 223, 227),
    RGB(235, 235, 228), RGB(232, 232, 232), RGB(191, 219, 255), RGB(227, 239, 255),
    RGB(237, 237, 237), RGB(238, 238, 244), RGB(235, 235, 235), RGB(182, 182, 182),
    RGB(236, 233, 216), RGB(238, 242, 245), RGB(240, 240, 240), RGB(240, 240, 240),
    kButtonFace};
constexpr int32_t kPanelBackgroundClassic = RGB(240, 240, 240);
constexpr int32_t kNearWhite = RGB(252, 252, 254);
constexpr int32_t kEntryColour = RGB(255, 239, 178);

struct Backgrounds {
    int32_t control = 0;
    int32_t panel = 0;
};

// The range test keeps style from indexing past the table. In mode 1, style 2 gives kButtonFace
// for controls and RGB(240, 240, 240) for panels, while style 17 gives RGB(238, 242, 245) for
// both. In mode 0 the result is near white except for style 20, which has no skin. Another mode,
// or mode 1 with an unknown style, gives 0 twice.
Backgrounds backgroundsOf(int32_t mode, int32_t style) {
    const bool known = style >= 0 && style <= kLastStyle;
    if (mode == 1 && known) {
        const int32_t control = kControlBackground[static_cast<size_t>(style)];
        return {control, style <= 3 ? kPanelBackgroundClassic : control};
    }
    if (mode == 0) {
        const int32_t c = style == kLastStyle ? kButtonFace : kNearWhite;
        return {c, c};
    }
    return {};
}

struct PanelHeader {
    int32_t top;
    int32_t bottom;
    int32_t border;
};

// lookPanel gives top to both upper corners and bottom to both lower ones, so the header shades
// downwards. Styles 10 and 11 have the shades of style 4 but the dark border of the default.
PanelHeader headerOf(int32_t style) {
    switch (style) {
    case 17:
        return {RGB(197, 206, 217), RGB(154, 170, 187), RGB(154, 170, 187)};
    case 4:
        return {RGB(242, 247, 255), RGB(190, 210, 234), RGB(190, 210, 234)};
    case 10:
    case 11:
        return {RGB(242, 247, 255), RGB(190, 210, 234), RGB(80, 80, 80)};
    default:
        return {RGB(252, 252, 254), RGB(80, 80, 80), RGB(80, 80, 80)};
    }
}

bool entryStyle(int32_t style) {
    return style == 15 || style == 17;
}

// Kinds whose controls hold other controls of the window.
bool isContainer(const QString& type) {
    // collectControls enters a typed control only if its kind is listed here: controls held by
    // another kind would get neither colours nor a wider caption.
    return type == u"MyFrame" || type == u"SftTabs" || type == u"PictureBox" || type == u"Frame";
}

// The window's controls in the order they were placed, containers before what they hold; the
// inner parts of a control (a spin box's entry field, a list's scroll bars) are not controls of
// the window.
void collectControls(const QWidget* parent, QList<QWidget*>& controls) {
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w == nullptr || w->isWindow() || platform::controls::isPart(w)) {
            continue;
        }
        const QString type = platform::controls::typeName(w);
        if (!type.isEmpty()) {
            controls << w;
        }
        // QScrollArea is left out of the composites, unlike other scroll areas such as lists: what
        // it holds was placed there by the window, not built by the control.
        const bool composite = qobject_cast<QAbstractSpinBox*>(w) != nullptr ||
                               qobject_cast<QComboBox*>(w) != nullptr ||
                               (qobject_cast<QAbstractScrollArea*>(w) != nullptr &&
                                qobject_cast<QScrollArea*>(w) == nullptr);
        // A widget without a type is not listed itself, but its children are still reached through
        // it unless it is composite. For a typed one the kind alone decides.
        if (type.isEmpty() ? !composite : isContainer(type)) {
            collectControls(w, controls);
        }
    }
}

// One statement of the look: a property set on a control, logged and passed over on failure.
class Statements {
public:
    explicit Statements(common::ErrorScope& scope)
        : m_scope(scope) {}

    // The default argument is evaluated where let is called, so the scope is given the place of
    // the statement that failed and not one inside this class.
    void let(QObject* control, QStringView path, const QVariant& value,
             std::source_location where = std::source_location::current()) {
        m_scope.step([&] { platform::controls::setProperty(control, path, value); }, where);
    }
    std::optional<QVariant> get(QObject* control, QStringView path,
                                std::source_location where = std::source_location::current()) {
        std::optional<QVariant> value;
        m_scope.step([&] { value = platform::controls::getProperty(control, path); }, where);
        return value;
    }

private:
    common::ErrorScope& m_scope;
};

void lookPanel(Statements& s, QWidget* ctl, const Backgrounds& b, int32_t style) {
    s.let(ctl, u"MaskColor", 0);
    s.let(ctl, u"BackgroundMaskColor", 0);
    const std::optional<QVariant> appearance = s.get(ctl, u"Appearance");
    const std::optional<QVariant> themes = s.get(ctl, u"AppearanceThemes");
    // The pair 4 and 3 is kept; another pair, 4 with 2 for instance, becomes 0 and 3. A failed
    // read of either value counts as a mismatch.
    if (!(appearance && themes && appearance->toInt() == 4 && themes->toInt() == 3)) {
        s.let(ctl, u"Appearance", 0);
        s.let(ctl, u"AppearanceThemes", 3);
    }
    s.let(ctl, u"CornerTopLeft", false);
    s.let(ctl, u"CornerTopRight", false);
    s.let(ctl, u"ForeColor", 0);
    s.let(ctl, u"Font.Name", u"Arial"_s);
    s.let(ctl, u"Font.Bold", true);
    s.let(ctl, u"Font.Size", int16_t{8});
    s.let(ctl, u"BorderWidth", int16_t{1});
    s.let(ctl, u"BorderStyle", 1);
    const PanelHeader header = headerOf(style);
    s.let(ctl, u"HeaderColorTopLeft", header.top);
    s.let(ctl, u"HeaderColorTopRight", header.top);
    s.let(ctl, u"HeaderColorBottomLeft", header.bottom);
    s.let(ctl, u"HeaderColorBottomRight", header.bottom);
    s.let(ctl, u"BorderColor", header.border);
    s.let(ctl, u"BackColor", b.panel);
}

void lookControl(Statements& s, QWidget* ctl, const QString& type, const Backgrounds& b,
                 int32_t style) {
    const bool entry = entryStyle(style);
    const QString name = ctl->objectName();
    if (type == u"SftTabs") {
        // Puts the tab control back on tab 0, also when LookFenetre is called on a window already
        // in use.
        s.let(ctl, u"Tabs.Current", int16_t{0});
        const bool special = name == u"SftTabsImport" || name == u"SftTabsMorceau";
        // The two special tab controls get style 38 here and 22 under the other styles; the rest
        // get 36 here and otherwise keep what they have.
        if (style == 15) {
            s.let(ctl, u"UseThemes", false);
            s.let(ctl, u"Style", special ? 38 : 36);
            s.let(ctl, u"Tabs.BoldActive", true);
            s.let(ctl, u"Tabs.Fixed", false);
            s.let(ctl, u"ClientAreaBorder", 1);
            if (name == u"SftTabsDonnees" || name == u"SftTabsRecherche") {
                s.let(ctl, u"BackColor", b.control);
            }
        } else if (special) {
            s.let(ctl, u"Style", 22);
        }
    } else if (type == u"CheckBox" || type == u"OptionButton") {
        s.let(ctl, u"BackColor", b.control);
    } else if (type == u"PictureBox") {
        const std::optional<QVariant> back = s.get(ctl, u"BackColor");
        // Only a picture box that still has the window background is recoloured; one with another
        // colour keeps it.
        if (back && back->toInt() == kWindowBackground) {
            s.let(ctl, u"BackColor", b.control);
        }
    } else if (type == u"TextBox") {
        s.let(ctl, u"Appearance", 0);
        if (entry) {
            const std::optional<QVariant> back = s.get(ctl, u"BackColor");
            if (back && back->toInt() != kButtonShadow) {
                s.let(ctl, u"BackColor", kEntryColour);
            }
        }
    } else if (type == u"RichTextBox") {
        if (entry) {
            s.let(ctl, u"BackColor", kEntryColour);
        }
    } else if (type == u"ListBox") {
        s.let(ctl, u"Appearance", 0);
        if (entry) {
            s.let(ctl, u"BackColor", kEntryColour);
        }
    } else if (type == u"Label") {
        s.let(ctl, u"BackStyle", 0);
        const std::optional<QVariant> caption = s.get(ctl, u"Caption");
        // Only a caption of exactly three dots is emptied; a longer one that ends in dots stays.
        if (caption && caption->toString() == u"...") {
            s.let(ctl, u"Caption", QString());
        }
    } else if (type == u"MyFrame") {
        if (entry) {
            s.let(ctl, u"BackColor", b.control);
        }
    } else if (type == u"ComboBox" || type == u"SftOptions") {
        if (entry) {
            s.let(ctl, u"BackColor", kEntryColour);
        }
    } else if (type == u"ProgressBar") {
        s.let(ctl, u"BorderStyle", 0);
    } else if (type == u"Shape") {
        if (name.left(9) == u"ShapeFond") {
            s.let(ctl, u"BackColor", b.control);
        }
    } else if (type == u"SftMask") {
        s.let(ctl, u"Caption.transparent", false);
        s.let(ctl, u"Caption.BackColor", b.control);
    }
    // "DTPicker", "Slider", "SftButton" and every other kind keep their own look.
}

} // namespace

// Only -1 reads the registry. A number outside 0 to 20, passed in or stored, loads no skin and
// leaves both globals as they were, yet the skin framework is still applied to the main window.
void InitGeneralLook(int32_t Style) {
    common::ErrorScope scope(u"Lib_Look:InitGeneralLook"_s);
    int32_t style = Style;
    if (Style == -1) {
        scope.step([&] {
            const QString lookKey = u"Software\\Brennick\\Tarvik\\Look"_s;
            QString storedStyle;
            (void)Lib_Main::GetRegValue(Lib_Main::HKEY_LOCAL_MACHINE, lookKey, u"Style"_s,
                                        storedStyle);
            if (common::trimBlanks(storedStyle).isEmpty()) {
                // Set before the registry is written, so 17 is in use even if the write fails.
                style = kDefaultStyle;
                (void)Lib_Main::SetRegValue(Lib_Main::HKEY_LOCAL_MACHINE, lookKey, u"Style"_s,
                                            QString::number(kDefaultStyle), Lib_Main::REG_SZ);
            } else {
                style = common::toInt32(common::leadingNumber(storedStyle));
            }
        });
    }
    platform::controls::SkinFramework* skin = Frm_Main::instance()->SkinFramework;
    const QString dossier = Lib_Public::PbSDossierProgramme + u"Settings\\Skins\\Styles"_s;
    QStringList styles;
    scope.step([&] { styles = skin->EnumerateSkins(dossier, true); });
    if (style >= 0 && style <= kLastStyle) {
        const StyleLook& look = kStyles[static_cast<size_t>(style)];
        scope.step([&] {
            if (look.skin == nullptr) {
                skin->LoadSkin(QString(), QString());
            } else {
                skin->LoadSkin(dossier + QString::fromUtf16(look.skin),
                               QString::fromUtf16(look.settings));
            }
        });
        // Set even when LoadSkin fails: windows then still take the colours of the chosen style.
        PbLStyleLook = style;
        PbLCadreLook = look.cadre;
    }
    scope.step([&] { skin->ApplyWindow(Frm_Main::instance()); });
    scope.step([&] {
        skin->setApplyOptions(skin->ApplyOptions() |
                              platform::controls::SkinFramework::kApplyEveryWindow);
    });
}

// A null window returns with nothing done. The mode changes only the two background colours;
// fonts, borders, headers and tabs are set the same way under each mode.
void LookFenetre(QWidget* window, int32_t mode) {
    common::ErrorScope scope(u"Lib_Look:LookFenetre"_s);
    if (window == nullptr) {
        return;
    }
    const int32_t style = PbLStyleLook;
    const Backgrounds b = backgroundsOf(mode, style);
    QList<QWidget*> controls;
    collectControls(window, controls);
    Statements s(scope);
    for (QWidget* ctl : controls) {
        if (platform::controls::typeName(ctl) == u"MyFrame") {
            lookPanel(s, ctl, b, style);
        }
    }
    for (QWidget* ctl : controls) {
        lookControl(s, ctl, platform::controls::typeName(ctl), b, style);
    }
    // Once every font is set: captions measured in the fonts they are drawn with.
    for (QWidget* ctl : controls) {
        // Boxes widen one after the other in the order collected, and each measures its room from
        // where its neighbours are now: space that an earlier box took is no longer free for the
        // next. Other kinds come back unchanged.
        widenToCaption(ctl);
    }
}

} // namespace Lib_Look

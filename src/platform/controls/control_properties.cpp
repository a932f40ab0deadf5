/*
 * Reads and writes control properties by name, where a dotted path leads through inner objects or
 * into a font. Each step goes through getOne or setOne, which try the properties declared on the
 * Qt class first and then a table of extra properties for plain Qt widgets. Table values other
 * than text are kept as dynamic properties on the widget itself, and showPlain turns them into
 * palette, frame or fill. A name found in neither place raises the unsupported-member error, while
 * a value that does not fit raises 380.
 */
#include "platform/controls/control_properties.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPalette>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <array>
#include <optional>

#include "platform/controls/control_error.h"
#include "platform/controls/win_colour.h"

using namespace Qt::StringLiterals;

namespace platform::controls {

namespace {

// Set by markAsPart and read by isPart; a widget never marked yields an invalid variant, which
// reads as false.
constexpr const char* kPartProperty = "feedmillControlPart";

// Type names of the plain Qt widgets that stand for the system's standard controls, most
// derived first: a class that the program uses for another kind carries its own type name.
struct PlainKind {
    const char* qtClass;
    const char16_t* typeName;
};
constexpr std::array kPlainKinds{
    PlainKind{"QLineEdit", u"TextBox"},         PlainKind{"QListWidget", u"ListBox"},
    PlainKind{"QComboBox", u"ComboBox"},        PlainKind{"QCheckBox", u"CheckBox"},
    PlainKind{"QRadioButton", u"OptionButton"}, PlainKind{"QLabel", u"Label"},
    PlainKind{"QProgressBar", u"ProgressBar"},  PlainKind{"QSlider", u"Slider"},
    PlainKind{"QDateTimeEdit", u"DTPicker"},
};

// The properties that the program sets on a plain widget, their value before any is set, and
// where they show.
enum class Shows { BackgroundField, BackgroundWhole, Frame, Transparency, Text, Nothing };
struct PlainProperty {
    const char16_t* typeName;
    const char* name;
    // Returned by getOne until a value is set, but never applied to the widget. Text entries don't
    // use it, as their value is read from the widget.
    int32_t initial;
    Shows shows;
};
// A type with a Transparency entry also needs a BackColor entry: setOne dereferences the result of
// that lookup when it repaints after a change of BackStyle.
constexpr std::array kPlainProperties{
    PlainProperty{u"TextBox", "BackColor", kWindowBackground, Shows::BackgroundField},
    PlainProperty{u"TextBox", "Appearance", 1, Shows::Nothing},
    PlainProperty{u"ListBox", "BackColor", kWindowBackground, Shows::BackgroundField},
    PlainProperty{u"ListBox", "Appearance", 1, Shows::Frame},
    PlainProperty{u"ComboBox", "BackColor", kWindowBackground, Shows::BackgroundField},
    PlainProperty{u"CheckBox", "BackColor", kButtonFace, Shows::BackgroundWhole},
    PlainProperty{u"CheckBox", "Caption", 0, Shows::Text},
    PlainProperty{u"OptionButton", "BackColor", kButtonFace, Shows::BackgroundWhole},
    PlainProperty{u"OptionButton", "Caption", 0, Shows::Text},
    PlainProperty{u"Label", "BackColor", kButtonFace, Shows::BackgroundWhole},
    PlainProperty{u"Label", "BackStyle", 1, Shows::Transparency},
    PlainProperty{u"Label", "Caption", 0, Shows::Text},
    PlainProperty{u"ProgressBar", "BorderStyle", 0, Shows::Nothing},
};

// Climbs from the object's own class through its bases, so a subclass of QLabel without an entry
// of its own still gives "Label". A QPushButton meets no listed class on the way up and gives an
// empty name.
QString plainTypeName(const QMetaObject* meta) {
    for (const QMetaObject* m = meta; m != nullptr; m = m->superClass()) {
        for (const PlainKind& k : kPlainKinds) {
            if (qstrcmp(m->className(), k.qtClass) == 0) {
                return QString::fromUtf16(k.typeName);
            }
        }
    }
    return {};
}

// Only a widget of the Qt class that stands for its kind has the kind's plain properties (a
// label used as a picture box has none of a label's).
const PlainProperty* plainProperty(const QObject* control, const QByteArray& name) {
    const QString type = plainTypeName(control->metaObject());
    // A class that declares the same type name as its Qt base, as CheckBox does, passes and keeps
    // the plain properties. For an unlisted widget without a declared name both sides are empty,
    // and the loop then finds nothing.
    if (type != typeName(control)) {
        return nullptr;
    }
    for (const PlainProperty& p : kPlainProperties) {
        if (type == QStringView(p.typeName) && name == p.name) {
            return &p;
        }
    }
    return nullptr;
}

QString textOf(const QObject* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    return {};
}

// Accepts the signed and the unsigned 32-bit range and folds both into int32_t: 2147483663
// (&H8000000F) becomes -2147483633, and -1 stays -1. Anything outside, or not convertible to a
// number, raises 380.
int32_t toLong(const QVariant& value) {
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > UINT32_MAX) {
        raiseInvalidPropertyValue();
    }
    // Colours arrive as unsigned system colour values (&H8000000F) or as signed Longs.
    return static_cast<int32_t>(static_cast<uint32_t>(n));
}

void showPlain(QWidget* widget, const PlainProperty& p, const QVariant& value) {
    switch (p.shows) {
    case Shows::BackgroundField:
        paintBackColor(widget, toLong(value), false);
        break;
    case Shows::BackgroundWhole: {
        // A BackStyle never set counts as opaque, which agrees with the label's initial value of
        // 1. Kinds without a BackStyle are therefore filled.
        const bool opaque =
            widget->property("BackStyle").isNull() || widget->property("BackStyle").toInt() != 0;
        paintBackColor(widget, toLong(value), opaque);
        break;
    }
    case Shows::Frame:
        if (auto* frame = qobject_cast<QFrame*>(widget)) {
            const bool flat = toLong(value) == 0;
            frame->setFrameShape(flat ? QFrame::Box : QFrame::StyledPanel);
            frame->setFrameShadow(flat ? QFrame::Plain : QFrame::Sunken);
            frame->setLineWidth(1);
        }
        break;
    case Shows::Transparency:
        widget->setAutoFillBackground(toLong(value) != 0);
        break;
    case Shows::Text:
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(value.toString());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(value.toString());
        }
        break;
    case Shows::Nothing:
        break;
    }
}

QVariant getOne(const QObject* control, const QByteArray& name) {
    const QMetaObject* meta = control->metaObject();
    // This lookup sees only properties declared on the class or its bases. Values stored
    // dynamically by setOne are not found here and are reached through the table below.
    if (const int index = meta->indexOfProperty(name.constData()); index >= 0) {
        return meta->property(index).read(control);
    }
    if (const PlainProperty* p = plainProperty(control, name)) {
        if (p->shows == Shows::Text) {
            return textOf(control);
        }
        const QVariant stored = control->property(name.constData());
        return stored.isValid() ? stored : QVariant(p->initial);
    }
    raiseUnsupportedMember();
}

void setOne(QObject* control, const QByteArray& name, const QVariant& value) {
    const QMetaObject* meta = control->metaObject();
    if (const int index = meta->indexOfProperty(name.constData()); index >= 0) {
        const QMetaProperty property = meta->property(index);
        QVariant converted = value;
        // The conversion changes the copy in place, and its result is what gets written. A
        // read-only property, a failed conversion and a refused write all end in the same 380.
        if (!property.isWritable() || !converted.convert(property.metaType()) ||
            !property.write(control, converted)) {
            raiseInvalidPropertyValue();
        }
        return;
    }
    const PlainProperty* p = plainProperty(control, name);
    auto* widget = qobject_cast<QWidget*>(control);
    if (p == nullptr || widget == nullptr) {
        raiseUnsupportedMember();
    }
    // Text is not stored a second time: the widget's own text is the only copy, so getOne also
    // sees text set directly through Qt.
    if (p->shows == Shows::Text) {
        showPlain(widget, *p, value);
        return;
    }
    // Converted before anything is stored, so a refused value leaves the old one in place. The
    // store must come before showPlain, because painting the background reads BackStyle back from
    // the widget.
    const int32_t n = toLong(value);
    control->setProperty(name.constData(), n);
    showPlain(widget, *p, n);
    // A colour set while BackStyle was 0 reached only the Base role. When BackStyle becomes 1 the
    // fill is switched on, but the Window role still lacks that colour until it is painted again
    // here.
    if (p->shows == Shows::Transparency && control->property("BackColor").isValid()) {
        showPlain(widget, *plainProperty(control, "BackColor"), control->property("BackColor"));
    }
}

} // namespace

void raiseUnsupportedMember(std::source_location where) {
    throw ControlError(kUnsupportedMember, u"Object doesn't support this property or method"_s,
                       where);
}

QString typeName(const QObject* control) {
    if (control == nullptr) {
        return {};
    }
    const QMetaObject* meta = control->metaObject();
    // The search includes base classes, so a subclass inherits the declared name unless it
    // declares its own.
    if (const int index = meta->indexOfClassInfo("TypeName"); index >= 0) {
        return QString::fromUtf8(meta->classInfo(index).value());
    }
    return plainTypeName(meta);
}

QVariant getProperty(const QObject* control, QStringView path) {
    const QList<QStringView> parts = path.split(u'.');
    const QObject* owner = control;
    // Stops one short of the last part: for "A.B.C" it reads A, then B on the object A holds, and
    // C is read after the loop. A path without a dot skips the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QVariant inner = getOne(owner, parts[i].toLatin1());
        // A font is a value and not an object, so its members are handled here, and only when the
        // font is next to last in the path.
        if (inner.metaType() == QMetaType::fromType<QFont>() && i + 2 == parts.size()) {
            const QFont font = inner.value<QFont>();
            const QStringView member = parts.last();
            if (member == u"Name") {
                return font.family();
            }
            if (member == u"Bold") {
                return font.bold();
            }
            if (member == u"Size") {
                return font.pointSizeF();
            }
            raiseUnsupportedMember();
        }
        // Null when the value holds no object, so a path through a number or text ends in the
        // unsupported-member error.
        owner = inner.value<QObject*>();
        if (owner == nullptr) {
            raiseUnsupportedMember();
        }
    }
    return getOne(owner, parts.last().toLatin1());
}

void setProperty(QObject* control, QStringView path, const QVariant& value) {
    const QList<QStringView> parts = path.split(u'.');
    QObject* owner = control;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray name = parts[i].toLatin1();
        const QVariant inner = getOne(owner, name);
        if (inner.metaType() == QMetaType::fromType<QFont>() && i + 2 == parts.size()) {
            // This is a copy, so changing it does not touch the control until setOne writes the
            // whole font back. An unknown member raises before that and leaves the font as it was.
            QFont font = inner.value<QFont>();
            const QStringView member = parts.last();
            if (member == u"Name") {
                font.setFamily(value.toString());
            } else if (member == u"Bold") {
                font.setBold(value.toBool());
            } else if (member == u"Size") {
                font.setPointSizeF(value.toDouble());
            } else {
                raiseUnsupportedMember();
            }
            setOne(owner, name, font);
            return;
        }
        owner = inner.value<QObject*>();
        if (owner == nullptr) {
            raiseUnsupportedMember();
        }
    }
    setOne(owner, parts.last().toLatin1(), value);
}

void markAsPart(QWidget* part) {
    part->setProperty(kPartProperty, true);
}

bool isPart(const QWidget* widget) {
    return widget->property(kPartProperty).toBool();
}

void paintBackColor(QWidget* widget, int32_t colour, bool fill) {
    QPalette palette = widget->palette();
    const QColor c = toQColor(colour, QGuiApplication::palette());
    // Without fill only Base changes, the role behind entry fields and lists. With fill, Window is
    // what the automatic background fill paints.
    if (fill) {
        palette.setColor(QPalette::Window, c);
        palette.setColor(QPalette::Button, c);
    }
    palette.setColor(QPalette::Base, c);
    // Many styles draw a combo box that cannot be edited like a button, so Base alone would not
    // show the colour.
    if (qobject_cast<QComboBox*>(widget) != nullptr) {
        palette.setColor(QPalette::Button, c);
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(fill);
}

} // namespace platform::controls

/*
 * Builds a modal dialog of fixed size in which a colour is chosen with the mouse or by typed HSB
 * and RGB values. Init stores the start colour, shows the window and waits in a local event loop
 * until it is hidden, then hands back the colour and whether Ok was pressed. In between, setColor
 * updates the shared state, rewrites the value boxes and passes the colour on for the current
 * mode. PvRefresh forces that work again and marks the form image stale, so that the next paint
 * event redraws it.
 */
#include "colourpicker/frm_color_picker.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

#include "colourpicker/gradient_renderers.h"
#include "common/errors.h"
#include "common/lib_main_doevents.h"
#include "common/lib_public_fenetres.h"
#include "common/numbers.h"
#include "platform/controls/control_properties.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/win_colour.h"
#include "platform/win/regional.h"
#include "platform/win/session_end.h"

using namespace Qt::StringLiterals;
using namespace colourpicker;

namespace {

// Places of the controls, in pixels; a control within a container is placed relative to it.
struct Place {
    int x, y, w, h;
};
constexpr QSize kClientSize(686, 327);
constexpr Place kImgRect{8, 4, 302, 302};
constexpr Place kImgBar{312, 4, 16, 302};
constexpr Place kFraColors{336, 4, 101, 95};
constexpr Place kPicReference{8, 16, 86, 76};
constexpr Place kChkWebSafe{344, 112, 85, 30};
constexpr Place kFraNumeric{448, 4, 233, 289};
constexpr Place kPicOptions{4, 20, 219, 73};
constexpr Place kPicAdditional{4, 144, 225, 130};
constexpr Place kCmdCancel{536, 300, 71, 23};
constexpr Place kCmdOk{612, 300, 71, 23};
// Rows of the modes, in picOptions: option, box, unit label.
constexpr int kRowTop[] = {0, 24, 48};
// The y of these four option and box places is replaced by the row's top from kRowTop when
// buildControls creates a row.
constexpr Place kHsbOption{0, 0, 72, 19};
constexpr Place kHsbBox{72, 0, 29, 19};
constexpr Place kRgbOption{128, 0, 57, 19};
constexpr Place kRgbBox{188, 0, 29, 19};
constexpr int kUnitLabelLeft[] = {104, 102, 102};
// Notations, in picAdditional: label, then box.
constexpr Place kLabLabels[] = {{8, 4, 58, 15}, {24, 24, 40, 15}, {24, 44, 40, 15}};
constexpr Place kLabBoxes[] = {{68, 0, 41, 19}, {68, 20, 41, 19}, {68, 40, 41, 19}};
constexpr Place kCmykLabels[] = {
    {132, 4, 46, 15}, {132, 24, 46, 15}, {132, 44, 46, 15}, {132, 64, 46, 15}};
constexpr Place kCmykBoxes[] = {
    {180, 0, 41, 19}, {180, 20, 41, 19}, {180, 40, 41, 19}, {180, 60, 41, 19}};
constexpr Place kHtmlLabel{7, 103, 44, 15};
constexpr Place kHtmlBox{52, 101, 57, 19};
constexpr Place kHexLabel{132, 100, 30, 15};
constexpr Place kHexBox{164, 99, 57, 19};

void placePixels(QWidget* w, const Place& p) {
    w->setGeometry(p.x, p.y, p.w, p.h);
}

// The parent owns the box. A box that is not editable is also disabled, so it takes neither focus
// nor typing, while setText from code still works. The maximum length cuts text set by code too,
// so it must leave room for the longest value shown.
QLineEdit* valueBox(QWidget* parent, const Place& p, int maxLength, Qt::Alignment align,
                    bool editable) {
    auto* box = new QLineEdit(parent);
    placePixels(box, p);
    box->setMaxLength(maxLength);
    box->setAlignment(align);
    if (!editable) {
        box->setReadOnly(true);
        box->setEnabled(false);
    }
    return box;
}

QLabel* pixelLabel(QWidget* parent, const QString& text, const Place& p) {
    auto* l = new QLabel(text, parent);
    placePixels(l, p);
    return l;
}

QFont boldFont(double points) {
    QFont f(u"DejaVu Sans"_s);
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

// The dialog's own font with every property set: a child given it keeps it whole instead of
// taking what it leaves unset from its frame (the frames' captions are bold).
QFont wholeFont(const QFont& font) {
    QFont whole = font;
    // Qt lets a child inherit just the font properties its resolve mask leaves open; with all of
    // them marked as set, nothing is taken from the parent.
    whole.setResolveMask(QFont::AllPropertiesResolved);
    return whole;
}

// A check box whose caption wraps within its height, as a narrow box of two lines needs; the
// whole box takes the click.
class WrappingCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        // With the caption emptied the style draws the indicator alone. The caption is put back
        // before the contents rectangle is asked for, and then drawn with word wrap, which the
        // style's own label drawing does not do.
        option.text.clear();
        painter.drawControl(QStyle::CE_CheckBox, option);
        option.text = caption;
        const QRect area = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        painter.drawItemText(
            area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
            option.palette, isEnabled(), caption, QPalette::WindowText);
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

public:
    // The height the wrapped caption needs at a width.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        QStyleOptionButton option;
        initStyleOption(&option);
        // The height is practically unlimited, so just the width limits the caption. The style
        // takes the indicator and its spacing off that width before the text is wrapped and
        // measured.
        option.rect = QRect(0, 0, width, QWIDGETSIZE_MAX);
        const QRect area = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        return fontMetrics()
            .boundingRect(QRect(0, 0, area.width(), QWIDGETSIZE_MAX),
                          Qt::TextWordWrap | Qt::TextShowMnemonic, option.text)
            .height();
    }
};

// The mode options' captions drawn with whatever stands in for the design font here: a wider
// stand-in is brought down until every caption fits its option's design width.
void fitCaptions(std::initializer_list<QRadioButton*> options) {
    // One font serves all the options, starting from the first one's; the list must not be empty.
    QFont font = (*options.begin())->font();
    const auto allFit = [&] {
        for (const QRadioButton* option : options) {
            QStyleOptionButton measure;
            measure.initFrom(option);
            // The trial font goes into the style option alone, so a size is tested without
            // touching the buttons.
            measure.fontMetrics = QFontMetrics(font);
            measure.text = option->text();
            const QSize text = measure.fontMetrics.size(Qt::TextShowMnemonic, measure.text);
            const int needed =
                option->style()
                    ->sizeFromContents(QStyle::CT_RadioButton, &measure, text, option)
                    .width();
            if (needed > option->width()) {
                return false;
            }
        }
        return true;
    };
    // Steps down by a quarter point, for example 9, 8.75, 8.5, and stops at 6 points even if a
    // caption is still too wide. A font sized in pixels reports -1 here and is left as it is.
    while (!allFit() && font.pointSizeF() > 6) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
    }
    for (QRadioButton* option : options) {
        option->setFont(font);
        // The button keeps the size it measured for its old font until its text is set again.
        option->setText(option->text());
    }
}

void setSwatch(QLabel* swatch, int32_t colour) {
    platform::controls::paintBackColor(swatch, colour, true);
}

// One decimal with the regional separator; a value that shows as zero has no sign.
QString oneDecimal(double value) {
    QString text = QString::number(value, 'f', 1);
    // A small negative value such as -0.04 is rounded to this text.
    if (text == u"-0.0"_s) {
        text = u"0.0"_s;
    }
    // QString::number writes a point whatever the locale, so the point is what has to be
    // exchanged.
    return text.replace(u'.', QChar(platform::win::regional::kDecimalSeparator));
}

} // namespace

namespace colourpicker {

// Splits the height into two rectangles that touch, with a margin of 2 pixels around both. For 86
// by 76, n / 2 is 38: the first covers y 2 to 37 and the second y 38 to 73, each 82 wide and 36
// high. With an odd height such as 75 the spare pixel goes to the second one (35 and 36).
SwatchLayout swatchLayout(int w, double h) {
    const auto n = static_cast<int>(common::roundHalfEven(h));
    return {QRect(2, 2, w - 4, n / 2 - 2), QRect(2, n / 2, w - 4, static_cast<int>(h) - n / 2 - 2)};
}

// Draws two small triangles facing each other at the ends of a 29 by 7 surface. The fill colour
// and the colour given to ExtractIcon have to be the same one, and it must differ from the black
// of the lines.
Picture arrowPicture() {
    constexpr int32_t kMagenta = 0xFF00FF;
    Cls_ColorPicker surface;
    surface.Init(29, 7);
    surface.Cls(kMagenta);
    // The surface's initial pen: black, one pixel wide.
    for (int i = 0; i <= 3; ++i) {
        // The columns shorten towards the middle: i = 0 runs from y 0 to 7 and i = 3 from 3 to 4.
        // The second line mirrors the first at 28 - i, so columns 4 to 24 keep the fill colour.
        surface.DrawLine(i, i, i, 7 - i, -1);
        surface.DrawLine(28 - i, i, 28 - i, 7 - i, -1);
    }
    return surface.ExtractIcon(kMagenta);
}

// A widget that draws nothing itself: without a system background, the image painted by the dialog
// shows through. It turns mouse events into signals with positions relative to its own corner.
// Mouse tracking is not switched on here, and without it Qt reports moves just while a button is
// held down.
PointerArea::PointerArea(QWidget* parent)
    : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PointerArea::mousePressEvent(QMouseEvent* event) {
    emit pressed(event->position());
}

void PointerArea::mouseMoveEvent(QMouseEvent* event) {
    emit moved(event->position());
}

void PointerArea::mouseReleaseEvent(QMouseEvent* event) {
    emit released(event->position());
}

// The base class would treat this event as another press. As it is not called, the second press of
// a double click raises doubleClicked and not pressed.
void PointerArea::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClicked(event->position());
}

} // namespace colourpicker

// Created without an owner; Init attaches one later. CustomizeWindowHint turns off the default
// title bar buttons, so the close button has to be asked for by name.
FrmColorPicker::FrmColorPicker()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
    setWindowTitle(u"Gestion des couleurs"_s);
    setFixedSize(kClientSize);
    common::refuseMaximize(this);
    platform::controls::paintBackColor(this, platform::controls::kButtonFace, false);
    buildControls();
}

// Each control gets a parent, which destroys it. The order of creation is also Qt's default tab
// order, so moving a block moves its place there. The signals are connected last, so nothing set
// while building reaches a handler.
void FrmColorPicker::buildControls() {
    ImgRect = new PointerArea(this);
    placePixels(ImgRect, kImgRect);
    imgBar = new PointerArea(this);
    placePixels(imgBar, kImgBar);

    fraColors = new QGroupBox(u"Référence"_s, this);
    placePixels(fraColors, kFraColors);
    fraColors->setFont(boldFont(8.25));
    picReference = new platform::controls::PictureBox(fraColors);
    placePixels(picReference, kPicReference);
    picReference->setFont(wholeFont(font()));
    labOld = new QLabel(picReference);
    labNew = new QLabel(picReference);
    chkWebSafe = new WrappingCheckBox(u"Couleurs Web seules"_s, this);
    placePixels(chkWebSafe, kChkWebSafe);

    fraNumeric = new QGroupBox(u"Valeurs"_s, this);
    placePixels(fraNumeric, kFraNumeric);
    fraNumeric->setFont(boldFont(8.25));
    picOptions = new QWidget(fraNumeric);
    placePixels(picOptions, kPicOptions);
    picOptions->setFont(wholeFont(font()));
    // Qt makes radio buttons with the same parent exclusive, so all six options have to be
    // children of picOptions for mode() to find a single one checked.
    const auto row = [this](const QString& caption, const Place& option, const Place& box,
                            int top) {
        auto* o = new QRadioButton(caption, picOptions);
        placePixels(o, {option.x, top, option.w, option.h});
        QLineEdit* b = valueBox(picOptions, {box.x, top, box.w, box.h}, 6, Qt::AlignRight, true);
        return std::pair{o, b};
    };
    // The & marks the Alt letter of each option: T, S, L, R, V and B. They have to stay different
    // from each other.
    std::tie(optHue, txtHue) = row(u"&Teinte"_s, kHsbOption, kHsbBox, kRowTop[0]);
    std::tie(optSat, txtSat) = row(u"&Saturation"_s, kHsbOption, kHsbBox, kRowTop[1]);
    std::tie(optBri, txtBri) = row(u"&Luminosité"_s, kHsbOption, kHsbBox, kRowTop[2]);
    std::tie(optRed, txtRed) = row(u"&Rouge"_s, kRgbOption, kRgbBox, kRowTop[0]);
    std::tie(optGreen, txtGreen) = row(u"&Vert"_s, kRgbOption, kRgbBox, kRowTop[1]);
    std::tie(optBlue, txtBlue) = row(u"&Bleu"_s, kRgbOption, kRgbBox, kRowTop[2]);
    // Comes after the rows are built, because the captions are measured against the widths just
    // set and with the font taken from picOptions.
    fitCaptions({optHue, optSat, optBri, optRed, optGreen, optBlue});
    // Makes hue the starting mode, so mode() returns 0 from the beginning. Setting it from code
    // does not raise clicked.
    optHue->setChecked(true);
    lblH = pixelLabel(picOptions, u"°"_s, {kUnitLabelLeft[0], kRowTop[0], 16, 19});
    QFont degree(u"DejaVu Sans"_s);
    degree.setPointSizeF(9.75);
    lblH->setFont(degree);
    Label1 = pixelLabel(picOptions, u"%"_s, {kUnitLabelLeft[1], kRowTop[1], 16, 19});
    Label2 = pixelLabel(picOptions, u"%"_s, {kUnitLabelLeft[2], kRowTop[2], 16, 19});

    picAdditional = new QWidget(fraNumeric);
    placePixels(picAdditional, kPicAdditional);
    picAdditional->setFont(wholeFont(font()));
    Label4 = pixelLabel(picAdditional, u"Luminance"_s, kLabLabels[0]);
    Label5 = pixelLabel(picAdditional, u"a"_s, kLabLabels[1]);
    Label6 = pixelLabel(picAdditional, u"b"_s, kLabLabels[2]);
    txtLabLuminance = valueBox(picAdditional, kLabBoxes[0], 6, Qt::AlignRight, false);
    txtLabA = valueBox(picAdditional, kLabBoxes[1], 6, Qt::AlignRight, false);
    txtLabB = valueBox(picAdditional, kLabBoxes[2], 6, Qt::AlignRight, false);
    Label7 = pixelLabel(picAdditional, u"Cyan"_s, kCmykLabels[0]);
    Label8 = pixelLabel(picAdditional, u"Magenta"_s, kCmykLabels[1]);
    Label9 = pixelLabel(picAdditional, u"Jaune"_s, kCmykLabels[2]);
    Label10 = pixelLabel(picAdditional, u"Noir"_s, kCmykLabels[3]);
    txtCyan = valueBox(picAdditional, kCmykBoxes[0], 3, Qt::AlignRight, false);
    txtMagenta = valueBox(picAdditional, kCmykBoxes[1], 3, Qt::AlignRight, false);
    txtYellow = valueBox(picAdditional, kCmykBoxes[2], 3, Qt::AlignRight, false);
    txtBlack = valueBox(picAdditional, kCmykBoxes[3], 3, Qt::AlignRight, false);
    Label3[0] = pixelLabel(picAdditional, u"HTML"_s, kHtmlLabel);
    // 32767 is Qt's default maximum, so this box and the Hex box below are given no limit of their
    // own.
    txtNewColor = valueBox(picAdditional, kHtmlBox, 32767, Qt::AlignCenter, false);
    Label3[1] = pixelLabel(picAdditional, u"Hex"_s, kHexLabel);
    txtNewHexColor = valueBox(picAdditional, kHexBox, 32767, Qt::AlignCenter, false);

    cmdCancel = new QPushButton(u"Annuler"_s, this);
    placePixels(cmdCancel, kCmdCancel);
    // Otherwise the button would become the default one on taking the focus, and Enter would
    // cancel. This way Enter still goes to cmdOk.
    cmdCancel->setAutoDefault(false);
    cmdOk = new QPushButton(u"Ok"_s, this);
    placePixels(cmdOk, kCmdOk);
    cmdOk->setDefault(true);
    TmrKeyboard = new QTimer(this);
    // Just the interval is set; the timer does not run until it is started.
    TmrKeyboard->setInterval(500);

    connect(cmdOk, &QPushButton::clicked, this, &FrmColorPicker::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmColorPicker::cmdCancel_Click);
    // The check box and the options use clicked, which a change made by code does not raise, so
    // these handlers answer to the user alone.
    connect(chkWebSafe, &QCheckBox::clicked, this, &FrmColorPicker::chkWebSafe_Click);
    connect(optHue, &QRadioButton::clicked, this, &FrmColorPicker::optHue_Click);
    connect(optSat, &QRadioButton::clicked, this, &FrmColorPicker::optSat_Click);
    connect(optBri, &QRadioButton::clicked, this, &FrmColorPicker::optBri_Click);
    connect(optRed, &QRadioButton::clicked, this, &FrmColorPicker::optRed_Click);
    connect(optGreen, &QRadioButton::clicked, this, &FrmColorPicker::optGreen_Click);
    connect(optBlue, &QRadioButton::clicked, this, &FrmColorPicker::optBlue_Click);
    // textChanged, unlike clicked, is raised by setText too. setColor holds state.PvBUpdating true
    // while it writes these boxes, which marks such changes as its own.
    connect(txtRed, &QLineEdit::textChanged, this, &FrmColorPicker::txtRed_Change);
    connect(txtGreen, &QLineEdit::textChanged, this, &FrmColorPicker::txtGreen_Change);
    connect(txtBlue, &QLineEdit::textChanged, this, &FrmColorPicker::txtBlue_Change);
    connect(txtHue, &QLineEdit::textChanged, this, &FrmColorPicker::txtHue_Change);
    connect(txtSat, &QLineEdit::textChanged, this, &FrmColorPicker::txtSat_Change);
    connect(txtBri, &QLineEdit::textChanged, this, &FrmColorPicker::txtBri_Change);
    connect(TmrKeyboard, &QTimer::timeout, this, &FrmColorPicker::TmrKeyboard_Timer);
    // The lambda splits the point into two coordinates. Naming this as context ends the connection
    // together with the dialog.
    connect(ImgRect, &PointerArea::pressed, this,
            [this](QPointF p) { ImgRect_MouseDown(p.x(), p.y()); });
    connect(ImgRect, &PointerArea::moved, this,
            [this](QPointF p) { ImgRect_MouseMove(p.x(), p.y()); });
    connect(ImgRect, &PointerArea::released, this,
            [this](QPointF p) { ImgRect_MouseUp(p.x(), p.y()); });
    connect(ImgRect, &PointerArea::doubleClicked, this, &FrmColorPicker::ImgRect_DblClick);
    connect(imgBar, &PointerArea::pressed, this,
            [this](QPointF p) { imgBar_MouseDown(p.x(), p.y()); });
    connect(imgBar, &PointerArea::moved, this,
            [this](QPointF p) { imgBar_MouseMove(p.x(), p.y()); });
    connect(imgBar, &PointerArea::released, this,
            [this](QPointF p) { imgBar_MouseUp(p.x(), p.y()); });
    // A QLabel has no click signal, so eventFilter watches for the mouse release on it. The six
    // typed boxes are watched for the focus they receive.
    labOld->installEventFilter(this);
    for (QLineEdit* box : {txtHue, txtSat, txtBri, txtRed, txtGreen, txtBlue}) {
        box->installEventFilter(this);
    }
}

void FrmColorPicker::Form_Load() {
    // Each part runs as a step of its own, so a failure in one does not keep the later ones from
    // running.
    common::ErrorScope scope(u"FrmColorPicker:Form_Load"_s, -1);
    scope.step([this] {
        const SwatchLayout swatches = swatchLayout(picReference->width(), picReference->height());
        labOld->setGeometry(swatches.old);
        labNew->setGeometry(swatches.current);
    });
    scope.step([this] {
        // Draws into the persistent image of picReference, so the border does not have to be
        // redrawn with each paint. The swatches begin 2 pixels in, which leaves the outermost ring
        // for the edge and the next one for the black frame.
        Cls_ColorPicker surface;
        surface.Init(picReference->width(), picReference->height(), nullptr,
                     picReference->persistentImage());
        surface.DrawEdge(0, 0, -1, -1, 2, 15);
        surface.FrameRect(1, 1, surface.Width() - 1, surface.Height() - 1, 0);
    });
    fillWebSafeTable(state);
    scope.step([this] { state.PvPicArrow = arrowPicture(); });
    scope.step([this] { common::setTopmost(this, true); });
}

void FrmColorPicker::Form_Resize() {
    // The sizes come first, so that the refresh works out and repaints everything for the new
    // ones.
    setPictureSizes(state);
    PvRefresh();
}

void FrmColorPicker::Form_Unload() {
    TmrKeyboard->stop();
}

// Returns true with the chosen colour in clrNew after Ok, and false with the translated start
// colour there otherwise. A clrValue of -1 starts from black. The call blocks, but events keep
// being handled, so the dialog can be destroyed before it returns.
bool FrmColorPicker::Init(int32_t clrValue, int32_t& clrNew, QWidget* frmOwner) {
    common::ErrorScope scope(u"FrmColorPicker:Init"_s, -1);
    // What cannot be translated stays as it is.
    clrValue = clrValue == -1 ? 0 : translateColour(clrValue).value_or(clrValue);
    // Filled before anything can fail, so that each way out leaves a usable colour in it.
    clrNew = clrValue;
    // Turns null by itself when the dialog is destroyed, which the checks during and after the
    // loop rely on.
    QPointer<FrmColorPicker> self = this;
    scope.step([&] {
        // A negative hue marks the HSB values as unset, so setColor derives them from the colour.
        state.PvTHsb.H = -1;
        setSwatch(labOld, clrValue);
        state.PvLOldColor = clrValue;
        setColor(clrValue);
        PvRefresh();
        // Reset before the window is shown: only cmdOk_Click sets it, so every other way of hiding
        // the dialog counts as cancelled.
        state.PvBResult = false;
        if (frmOwner != nullptr && parentWidget() != frmOwner) {
            // The flags have to be passed along, as setParent without them would turn the dialog
            // into a plain child inside its owner. From here on the owner also destroys it.
            setParent(frmOwner, windowFlags());
        }
        // Has to come before show, because Qt does not apply a change of modality to a window
        // already visible.
        setWindowModality(Qt::ApplicationModal);
        show();
        raise();
        activateWindow();
        QEventLoop loop;
        bool ending = false;
        connect(this, &FrmColorPicker::hidden, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        // The loop is the context object, so this connection ends with it and the lambda cannot
        // outlive the local variables it refers to.
        connect(platform::win::SessionEnd::notifier(), &platform::win::SessionEnd::sessionEnding,
                &loop, [&] {
                    ending = true;
                    loop.quit();
                });
        // Leaving exec is not proof that the dialog is done: a minimised window also gets a hide
        // event yet still counts as visible, so the loop is entered again. self is tested before
        // any member is used.
        while (!ending && !self.isNull() && self->isVisible() && isLoaded() && instance() == self) {
            // Once the application has been told to quit, exec returns -1 at once; without this
            // test the loop would spin for as long as the dialog stays visible.
            if (loop.exec() < 0) {
                ending = true;
            }
        }
    });
    // A window destroyed meanwhile (owner closed, program end) is never read again.
    if (self.isNull() || !isLoaded() || instance() != self) {
        return false;
    }
    if (state.PvBResult) {
        clrNew = Color();
    }
    return state.PvBResult;
}

// Makes c the current colour and brings everything shown into line with it. The HSB values in
// state go with it: a caller either sets them to match beforehand or makes H negative to have them
// derived from c.
void FrmColorPicker::setColor(int32_t c) {
    common::ErrorScope scope(u"FrmColorPicker:Color"_s, -1);
    const auto bytes = static_cast<uint32_t>(c);
    TRgb rgb{.R = static_cast<uint8_t>(bytes & 0xFFu),
             .G = static_cast<uint8_t>((bytes >> 8) & 0xFFu),
             .B = static_cast<uint8_t>((bytes >> 16) & 0xFFu),
             .Reserved = static_cast<uint8_t>(bytes >> 24)};
    // Snapping comes before the comparison below, so two colours that land on the same web colour
    // count as one.
    if (state.PvBWebSafe) {
        rgb.R = state.PvAWebSafe[rgb.R];
        rgb.G = state.PvAWebSafe[rgb.G];
        rgb.B = state.PvAWebSafe[rgb.B];
        // The high byte is shifted as an unsigned value, since shifting it as an int could run
        // into the sign bit.
        c = static_cast<int32_t>(rgb.R | (rgb.G << 8) | (rgb.B << 16) |
                                 (static_cast<uint32_t>(rgb.Reserved) << 24));
    }
    // The colour alone is not enough to compare: at brightness 0 every hue gives black, and a move
    // of the hue still has to reach the boxes and the gradient.
    if (PvIsEqualHsb(state.PvTLastHsb, state.PvTHsb) && c == state.PvLColor) {
        return;
    }
    state.PvLColor = c;
    // Copied before a negative hue is replaced further down, so the next call with the derived
    // values still counts as a change.
    state.PvTLastHsb = state.PvTHsb;
    scope.step([&] { setSwatch(labNew, c); });
    // Stays true over all the writing below. As each group is a step, a failure in one still lets
    // the code reach the line that clears it.
    state.PvBUpdating = true;
    scope.step([&] {
        PvSetText(txtRed, QString::number(rgb.R));
        PvSetText(txtGreen, QString::number(rgb.G));
        PvSetText(txtBlue, QString::number(rgb.B));
    });
    // HSB values supplied by the caller are kept as they are. Deriving them again from whole bytes
    // would lose fractions, and would set the hue of any grey to 0.
    if (state.PvTHsb.H < 0) {
        state.PvTHsb = PvRGBToHSB(c);
    }
    scope.step([&] {
        // Rounds for display alone; the state keeps the fractions.
        const auto whole = [](double v) {
            return QString::number(common::roundHalfEven(v), 'f', 0);
        };
        PvSetText(txtHue, whole(state.PvTHsb.H));
        PvSetText(txtSat, whole(state.PvTHsb.S));
        PvSetText(txtBri, whole(state.PvTHsb.B));
    });
    scope.step([&] {
        const TCmyk cmyk = PvRGBToCMYK(c);
        PvSetText(txtCyan, QString::number(cmyk.C));
        PvSetText(txtMagenta, QString::number(cmyk.M));
        PvSetText(txtYellow, QString::number(cmyk.Y));
        PvSetText(txtBlack, QString::number(cmyk.K));
    });
    scope.step([&] {
        // For greys a and b come out at or very near 0, sometimes just below it, which is where
        // oneDecimal drops the sign.
        const TLab lab = PvXYZToLAB(PvRGBToXYZ(c));
        PvSetText(txtLabLuminance, oneDecimal(lab.L));
        PvSetText(txtLabA, oneDecimal(lab.a));
        PvSetText(txtLabB, oneDecimal(lab.b));
    });
    scope.step([&] {
        // The same bytes in opposite orders: red 0x12, green 0x34, blue 0x56 shows as 123456 in
        // the first box and as 563412, the colour value read as a number, in the second.
        PvSetText(txtNewColor, PvHex(rgb.R, 2) + PvHex(rgb.G, 2) + PvHex(rgb.B, 2));
        PvSetText(txtNewHexColor, PvHex(rgb.B, 2) + PvHex(rgb.G, 2) + PvHex(rgb.R, 2));
    });
    state.PvBUpdating = false;
    scope.step([&] {
        // The case numbers are the positions in the array in mode(). With no option checked it
        // gives -1 and nothing is passed on.
        switch (mode()) {
        case 0:
            // In this mode just the hue is handed over, with saturation and brightness fixed at
            // 100; the two modes after it pass the full HSB values and the last three the bytes.
            PvSetHueCurrent(PvInitHsb(state.PvTHsb.H, 100, 100), state.PvBWebSafe);
            break;
        case 1:
            PvSetSaturationCurrent(state.PvTHsb, state.PvBWebSafe);
            break;
        case 2:
            PvSetBrightnessCurrent(state.PvTHsb, state.PvBWebSafe);
            break;
        case 3:
            PvSetRedCurrent(rgb, state.PvBWebSafe);
            break;
        case 4:
            PvSetGreenCurrent(rgb, state.PvBWebSafe);
            break;
        case 5:
            PvSetBlueCurrent(rgb, state.PvBWebSafe);
            break;
        default:
            break;
        }
    });
}

int FrmColorPicker::mode() const {
    // The order here is what setColor's switch goes by: 0 to 2 for hue, saturation and brightness,
    // 3 to 5 for red, green and blue. Change both together.
    const QRadioButton* options[] = {optHue, optSat, optBri, optRed, optGreen, optBlue};
    for (int i = 0; i < 6; ++i) {
        if (options[i]->isChecked()) {
            return i;
        }
    }
    return -1;
}

// Skipping equal text also protects the caret, which setText would move to the end.
void FrmColorPicker::PvSetText(QLineEdit* box, const QString& text) {
    // Only a real change raises the box's change event.
    if (box->text() != text) {
        box->setText(text);
    }
    // A box without the focus shows no selection; its whole text is selected when it takes the
    // focus (eventFilter), ready to be typed over. The box being typed in keeps its caret.
    if (box != focusWidget()) {
        box->deselect();
    }
}

// Runs setColor again for the current colour. Replacing the stored colour by -1 defeats the test
// for an unchanged one, and the negative hue has HSB derived afresh, so a grey comes back with hue
// 0.
void FrmColorPicker::PvRefresh() {
    const int32_t kept = state.PvLColor;
    state.PvLColor = -1;
    state.PvTHsb.H = -1;
    setColor(kept);
    PvInvalidate();
}

void FrmColorPicker::PvInvalidate() {
    // Tells Form_Paint to rebuild the image; a repaint without it just copies the image again.
    // update only schedules the painting, so several calls in a row end in one.
    m_stale = true;
    update();
}

void FrmColorPicker::cmdOk_Click() {
    // Set before hide, which raises hidden and so ends the loop in Init that reads this result.
    state.PvBResult = true;
    hide();
    Lib_Main::DoEvents();
}

void FrmColorPicker::cmdCancel_Click() {
    hide();
    Lib_Main::DoEvents();
}

void FrmColorPicker::labOld_Click() {
    // This call stores the old colour but leaves the HSB values of the former one in place; the
    // refresh after it derives them from the colour just stored.
    setColor(state.PvLOldColor);
    PvRefresh();
}

void FrmColorPicker::chkWebSafe_Click() {
    // Has to be set before the refresh, as setColor snaps according to it. Unchecking keeps the
    // snapped colour, since that is the one stored.
    state.PvBWebSafe = chkWebSafe->isChecked();
    PvRefresh();
}

// The button is already checked when clicked is raised, so the refresh in this and the next five
// handlers works with the new mode.
void FrmColorPicker::optHue_Click() {
    PvRefresh();
}
void FrmColorPicker::optSat_Click() {
    PvRefresh();
}
void FrmColorPicker::optBri_Click() {
    PvRefresh();
}
void FrmColorPicker::optRed_Click() {
    PvRefresh();
}
void FrmColorPicker::optGreen_Click() {
    PvRefresh();
}
void FrmColorPicker::optBlue_Click() {
    PvRefresh();
}

void FrmColorPicker::Form_Paint() {
    if (m_image.size() != size()) {
        // A new QImage has undefined contents, so it has to be painted in full before it is shown.
        m_image = QImage(size(), QImage::Format_RGB32);
        m_stale = true;
    }
    if (m_stale) {
        // Cleared before painting, so that an invalidation raised meanwhile is kept for the next
        // paint event.
        m_stale = false;
        PvPaintForm();
    }
}

void FrmColorPicker::paintEvent(QPaintEvent*) {
    Form_Paint();
    // The whole window is copied from the image; the areas for the mouse lie above it without a
    // background of their own.
    QPainter(this).drawImage(0, 0, m_image);
}

void FrmColorPicker::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

void FrmColorPicker::closeEvent(QCloseEvent* event) {
    // The close box only hides the dialog; the program's unload goes through Form_Unload.
    event->ignore();
    // The result is still false from Init, so closing the window counts as cancelling.
    hide();
    Lib_Main::DoEvents();
}

void FrmColorPicker::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Ends the loop in Init, whichever way the dialog was hidden.
    emit hidden();
}

void FrmColorPicker::keyPressEvent(QKeyEvent* event) {
    // Escape is bound to nothing.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would take Escape as a rejection and hide the dialog.
        event->accept();
        return;
    }
    // Other keys keep their usual meaning; Enter, for example, presses the default button cmdOk.
    QDialog::keyPressEvent(event);
}

bool FrmColorPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == labOld && event->type() == QEvent::MouseButtonRelease) {
        labOld_Click();
        // The release is used up here, whereas a focus event below is passed on, so that the box
        // still handles it itself.
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        // Entering a typed box selects its whole text; coming back to the window or from a
        // menu keeps where the caret was.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box != nullptr && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason) {
            box->selectAll();
        }
    }
    return QDialog::eventFilter(watched, event);
}

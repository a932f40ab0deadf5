#pragma once

#include <QDialog>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "colourpicker/cls_color_picker.h"
#include "colourpicker/colour_models.h"
#include "colourpicker/picker_state.h"
#include "common/form_instance.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace platform::controls {
class PictureBox;
}

namespace colourpicker {

// An area of the window that only takes the pointer: the window's own image shows through it.
class PointerArea : public QWidget {
    Q_OBJECT
public:
    explicit PointerArea(QWidget* parent);

signals:
    void pressed(QPointF at);
    void moved(QPointF at);
    void released(QPointF at);
    void doubleClicked(QPointF at);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The two swatches in a picture box of inner size w x h: the starting colour above, the
// current one below.
struct SwatchLayout {
    QRect old;
    QRect current;
};
SwatchLayout swatchLayout(int w, double h);

// The arrow drawn beside the bar: two small solid triangles pointing inwards on a 29 x 7 icon,
// transparent elsewhere.
Picture arrowPicture();

// What a mode last built, and from what.
struct TModeCache {
    Picture Rect;
    Picture Bar;
    bool WebSafe = false;
    TRgb Rgb;
    THsb Hsb;
};

} // namespace colourpicker

// "Gestion des couleurs": one colour chosen on a field and a bar in six modes, by pointer, typed
// values or the starting colour. Init is its only way in.
class FrmColorPicker : public QDialog, public common::FormInstance<FrmColorPicker> {
    Q_OBJECT
    friend common::FormInstance<FrmColorPicker>;

public:
    // Shows the dialog modally until it is hidden; true when "Ok" was chosen. clrNew gets the
    // chosen colour, or the starting one (system colours translated, -1 as black).
    bool Init(int32_t clrValue, int32_t& clrNew, QWidget* frmOwner);
    int32_t Color() const { return state.PvLColor; }
    void setColor(int32_t c);

    // The window's persistent drawing, as last painted.
    const QImage& persistentImage() const { return m_image; }

    colourpicker::PointerArea* ImgRect = nullptr;
    colourpicker::PointerArea* imgBar = nullptr;
    QGroupBox* fraColors = nullptr;
    platform::controls::PictureBox* picReference = nullptr;
    QLabel* labOld = nullptr;
    QLabel* labNew = nullptr;
    QCheckBox* chkWebSafe = nullptr;
    QGroupBox* fraNumeric = nullptr;
    QWidget* picOptions = nullptr;
    QRadioButton* optHue = nullptr;
    QRadioButton* optSat = nullptr;
    QRadioButton* optBri = nullptr;
    QRadioButton* optRed = nullptr;
    QRadioButton* optGreen = nullptr;
    QRadioButton* optBlue = nullptr;
    QLineEdit* txtHue = nullptr;
    QLineEdit* txtSat = nullptr;
    QLineEdit* txtBri = nullptr;
    QLineEdit* txtRed = nullptr;
    QLineEdit* txtGreen = nullptr;
    QLineEdit* txtBlue = nullptr;
    QLabel* lblH = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QWidget* picAdditional = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* txtLabLuminance = nullptr;
    QLineEdit* txtLabA = nullptr;
    QLineEdit* txtLabB = nullptr;
    QLineEdit* txtCyan = nullptr;
    QLineEdit* txtMagenta = nullptr;
    QLineEdit* txtYellow = nullptr;
    QLineEdit* txtBlack = nullptr;
    std::array<QLabel*, 2> Label3{};
    QLineEdit* txtNewColor = nullptr;
    QLineEdit* txtNewHexColor = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOk = nullptr;
    QTimer* TmrKeyboard = nullptr;
    // The kind of typed entry waiting: "rgb", "hsb" or empty.
    QString TmrKeyboardTag;

    // The dialog's state, read by the renderers.
    colourpicker::PickerState state;
    std::array<colourpicker::TModeCache, 6> PvACache;
    colourpicker::Picture PvPicRect;
    colourpicker::Picture PvPicBar;

    void PvRefresh();
    void PvInvalidate();
    void PvSetText(QLineEdit* box, const QString& text);
    void PvSetHueCurrent(const colourpicker::THsb& hsb, bool webSafe);
    void PvSetSaturationCurrent(const colourpicker::THsb& hsb, bool webSafe);
    void PvSetBrightnessCurrent(const colourpicker::THsb& hsb, bool webSafe);
    void PvSetRedCurrent(const colourpicker::TRgb& rgb, bool webSafe);
    void PvSetGreenCurrent(const colourpicker::TRgb& rgb, bool webSafe);
    void PvSetBlueCurrent(const colourpicker::TRgb& rgb, bool webSafe);
    void PvPaintForm();

    void cmdOk_Click();
    void cmdCancel_Click();
    void labOld_Click();
    void chkWebSafe_Click();
    void optHue_Click();
    void optSat_Click();
    void optBri_Click();
    void optRed_Click();
    void optGreen_Click();
    void optBlue_Click();

    // Pointer offsets in pixels from the image's top-left corner, fractions kept.
    void imgBar_MouseDown(double px, double py);
    void imgBar_MouseMove(double px, double py);
    void imgBar_MouseUp(double px, double py);
    void ImgRect_MouseDown(double px, double py);
    void ImgRect_MouseMove(double px, double py);
    void ImgRect_MouseUp(double px, double py);
    void ImgRect_DblClick();
    void txtRed_Change();
    void txtGreen_Change();
    void txtBlue_Change();
    void txtHue_Change();
    void txtSat_Change();
    void txtBri_Change();
    void PvResetTimer(const QString& kind);
    void TmrKeyboard_Timer();

signals:
    void hidden();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FrmColorPicker();
    void Form_Load();
    void Form_Resize();
    void Form_Paint();
    void Form_Unload();
    void buildControls();
    // The selected mode: 0 hue, 1 saturation, 2 brightness, 3 red, 4 green, 5 blue.
    int mode() const;
    // One mode routine: rebuilds the field or the bar when stale, keeps the key, shows both.
    void setModeCurrent(const QString& routine, int index, bool webSafe, bool fieldKeyChanged,
                        bool barKeyChanged, const std::function<colourpicker::Picture()>& field,
                        const std::function<colourpicker::Picture()>& bar);
    // A change of a typed box: the entry of its kind waits for the timer.
    void typedChange(const QString& procedure, const QString& kind);
    void applyBar(double py);
    void applyField(double px, double py);
    void repaintNow();

    QImage m_image;
    bool m_stale = true;
};

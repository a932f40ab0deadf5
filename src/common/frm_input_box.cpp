/*
 * Asks the user for one line of text and returns it to a caller that waits. InputBox loads the
 * single window, fills it, shows it and runs a local event loop until a button, the close box, the
 * window's destruction or the end of the program stops it. The handlers pass their code through
 * the answered signal: 1 accepts the text, -1 gives it up and 0 means still waiting. The window is
 * unloaded afterwards unless that has already happened.
 */
#include "common/frm_input_box.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QShowEvent>

#include "common/errors.h"
#include "common/key_preview.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_fenetres.h"
#include "platform/win/msgbox.h"
#include "platform/win/session_end.h"

using namespace Qt::StringLiterals;

namespace {

using common::twips::toPixels;

// Design of the window, in twips.
constexpr int kInputBoxClientWidth = 7410;
constexpr int kInputBoxClientHeight = 1740;
constexpr std::array<int, 3> kInputBoxLabelTops{120, 480, 900};
constexpr int kLabelLeft = 120;
constexpr QRect kEntryPlace{60, 1380, 7275, 285};
constexpr QRect kOkPlace{6480, 60, 855, 375};
constexpr QRect kCancelPlace{6480, 540, 855, 375};

InputBoxAnswerer& answerer() {
    static InputBoxAnswerer a;
    return a;
}

// The field masks with the caller's own character rather than the style's.
class MaskStyle : public QProxyStyle {
public:
    explicit MaskStyle(QChar mask)
        : m_mask(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Only the masking character is replaced; all other hints come from the underlying style.
        if (hint == SH_LineEdit_PasswordCharacter) {
            return m_mask.unicode();
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_mask;
};

} // namespace

FrmInputBox::FrmInputBox()
    // Owned by the main window when it is loaded, as the system's boxes are.
    : QDialog(common::mainWindow(), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                        Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                        Qt::WindowStaysOnTopHint) {
    setObjectName(u"FrmInputBox"_s);
    setWindowTitle(u"Saisie"_s);
    setFixedSize(toPixels(kInputBoxClientWidth), toPixels(kInputBoxClientHeight));
    common::refuseMaximize(this);
    // Without tracking, mouseMoveEvent would come only while a button is held down.
    setMouseTracking(true);
    for (std::size_t i = 0; i < LabelInputBox.size(); ++i) {
        auto* l = new common::AutoSizeLabel(this);
        l->move(toPixels(kLabelLeft), toPixels(kInputBoxLabelTops[i]));
        l->setText(u"Saisissez l'information ici"_s);
        LabelInputBox[i] = l;
    }
    TexteSaisie = new QLineEdit(this);
    TexteSaisie->setGeometry(toPixels(kEntryPlace));
    TexteSaisie->setStyleSheet(u"background: white"_s);
    CmdValider = new QPushButton(u"OK"_s, this);
    CmdValider->setGeometry(toPixels(kOkPlace));
    CmdValider->setDefault(true);
    CmdAbandonner = new QPushButton(u"Annuler"_s, this);
    CmdAbandonner->setGeometry(toPixels(kCancelPlace));
    // Buttons in a dialog are auto-default, so with the focus this one would otherwise take the
    // Enter key from OK.
    CmdAbandonner->setAutoDefault(false);
    new common::KeyPreview(this, {}, [](int, int16_t shift) { Lib_Main::TouchesEnfoncees(shift); });
    connect(CmdValider, &QPushButton::clicked, this, &FrmInputBox::CmdValider_Click);
    connect(CmdAbandonner, &QPushButton::clicked, this, &FrmInputBox::CmdAbandonner_Click);
}

void FrmInputBox::setAnswerer(InputBoxAnswerer a) {
    answerer() = std::move(a);
}

void FrmInputBox::CmdValider_Click() {
    m_answer = 1;
    emit answered(m_answer);
}

void FrmInputBox::CmdAbandonner_Click() {
    m_answer = -1;
    emit answered(m_answer);
}

void FrmInputBox::closeEvent(QCloseEvent* event) {
    // Whatever asks for the close, it answers like "Annuler" and is never refused.
    event->accept();
    // The answer goes out before unload(), while the window is still the current instance.
    // InputBox then sees that it is no longer loaded and does not unload it again.
    m_answer = -1;
    emit answered(m_answer);
    unload();
}

void FrmInputBox::keyPressEvent(QKeyEvent* event) {
    // Escape does nothing: the box has no cancel key.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmInputBox::mouseMoveEvent(QMouseEvent* event) {
    activateWindow();
    QDialog::mouseMoveEvent(event);
}

void FrmInputBox::showEvent(QShowEvent* event) {
    // Qt places a dialog off its owner's centre by a guessed frame: the box goes on the centre.
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising; the box
    // then stays where the user left it.
    if (!event->spontaneous()) {
        platform::win::centerOnOwner(this, parentWidget());
    }
}

// Only the first character counts: "*#" masks with "*". An empty text shows the entry in clear and
// drops the widget's own style.
void FrmInputBox::setMask(const QString& passWordCar) {
    if (passWordCar.isEmpty()) {
        TexteSaisie->setEchoMode(QLineEdit::Normal);
        TexteSaisie->setStyle(nullptr);
        return;
    }
    auto* style = new MaskStyle(passWordCar.front());
    // setStyle does not take ownership, so the field is made the parent and frees the style with
    // itself.
    style->setParent(TexteSaisie);
    TexteSaisie->setStyle(style);
    TexteSaisie->setEchoMode(QLineEdit::Password);
}

// Returns an empty text when the user gives up or the program ends, so the caller cannot tell this
// from an empty entry accepted with OK.
QString FrmInputBox::InputBox(const QString& TexteASaisir, const QString& Titre,
                              const QString& Chaine, const QString& passWordCar) {
    // Once the program is ending nobody is asked anything.
    if (platform::win::SessionEnd::ending()) {
        return {};
    }
    // An installed answerer replies in place of the window, which is not loaded at all.
    if (answerer()) {
        return answerer()({.initialText = TexteASaisir,
                           .title = Titre,
                           .prompt = Chaine,
                           .masked = !passWordCar.isEmpty()});
    }
    // Each part is a step of its own: if setting the title fails, that is reported and the box is
    // still shown.
    common::ErrorScope scope(u"FrmInputBox:InputBox"_s, -1);
    // The pointer turns null if the window is destroyed during the wait, which the tests below
    // rely on.
    QPointer<FrmInputBox> box = instance();
    scope.step([&] { box->TexteSaisie->setText(TexteASaisir); });
    scope.step([&] { box->setWindowTitle(Titre.isEmpty() ? u"Saisie  "_s : Titre); });
    scope.step([&] {
        // Cleared first so that labels the prompt does not reach lose their design text.
        for (common::AutoSizeLabel* l : box->LabelInputBox) {
            l->setText(QString());
        }
        QString rest = Chaine;
        for (common::AutoSizeLabel* l : box->LabelInputBox) {
            // Each CR LF moves on to the next label: "A\r\nB" fills the first two and leaves the
            // third empty. A fourth line is dropped, as there are three labels.
            const qsizetype crlf = rest.indexOf(u"\r\n"_s);
            if (crlf < 0) {
                l->setText(rest);
                break;
            }
            l->setText(rest.left(crlf));
            rest = rest.mid(crlf + 2);
        }
    });
    scope.step([&] { box->setMask(passWordCar); });
    scope.step([&] {
        box->show();
        box->activateWindow();
        box->TexteSaisie->setFocus();
    });
    Lib_Public::AfficherMessageBoxOuInputBox(true);

    // Wait while every event of the program runs; the close box unloads the window meanwhile.
    int32_t answer = 0;
    {
        // The loop is the context of the connections below, so leaving this block cuts them before
        // the variables they capture by reference are gone.
        QEventLoop loop;
        box->m_answer = 0;
        connect(box, &FrmInputBox::answered, &loop, [&](int32_t code) {
            answer = code;
            loop.quit();
        });
        connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
        bool ending = false;
        // The program ends: the box answers nothing.
        connect(platform::win::SessionEnd::notifier(), &platform::win::SessionEnd::sessionEnding,
                &loop, [&] {
                    ending = true;
                    loop.quit();
                });
        // The loop is entered again if it stops for some other reason. isLoaded() comes before
        // instance(), which would otherwise load a new box.
        while (answer == 0 && !ending && box != nullptr && isLoaded() && instance() == box) {
            loop.exec();
        }
    }
    QString result;
    // After a refusal or the end of the program the answer is not 1, and the result stays empty.
    if (answer == 1 && box != nullptr) {
        result = box->TexteSaisie->text();
    }
    Lib_Public::AfficherMessageBoxOuInputBox(false);
    // The close box has already unloaded the window; after a button or the end of the program it
    // is done here, once the text has been read.
    if (box != nullptr && isLoaded() && instance() == box) {
        unload();
    }
    return result;
}

// The show image preview on the show page's "Image" sub-tab: the picture named by the page, its
// format, file size and own size, and the preview sized by the chosen mode.
#include <QApplication>
#include <QFrame>
#include <QPixmap>
#include <QRadioButton>
#include <QScopeGuard>

#include "common/errors.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_chemins.h"
#include "common/twips.h"
#include "common/vb_text.h"
#include "look/slider.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_access.h"
#include "mainwindow/frm_main_pages.h"
#include "mainwindow/image_preview.h"
#include "platform/controls/check_box.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;
using platform::controls::SftTabs;

namespace {

using mainwindow::kMainWindowModule;

} // namespace

// Keeps the show's image preview, its size boxes and its two sliders in step. A new image path
// goes through TexteEmission_Change to FichierImageChange, which reads the picture, stores its
// width to height ratio and sizes the preview by the chosen mode. A slider move goes to
// ScrollTailleImage, which resizes the preview, using that ratio when the proportions are locked.
// PictureDefault holds the picture's own size and ImageImage the preview's. One flag for each of
// the two methods stops it from starting its work again while it is still busy.
void Frm_Main::connectImagePreview() {
    for (size_t i = 0; i < TexteEmission.size(); ++i) {
        if (TexteEmission[i] != nullptr) {
            // The index is captured by value, so each box reports its own number.
            connect(TexteEmission[i], &platform::controls::TextBox::Change, this,
                    [this, i] { TexteEmission_Change(static_cast<int16_t>(i)); });
        }
    }
    connect(SliderEmissionImageHorizontal, &Slider::Scroll, this,
            [this] { SliderEmissionImageHorizontal_Scroll(); });
    connect(SliderEmissionImageVertical, &Slider::Scroll, this,
            [this] { SliderEmissionImageVertical_Scroll(); });
}

// Runs for every connected box, so the changed flag also goes up when code writes a text, as the
// preview does with the width and height. Only the image path box goes on to reload the picture.
void Frm_Main::TexteEmission_Change(int16_t Index) {
    common::ErrorScope scope(kMainWindowModule + u"TexteEmission_Change"_s);
    PbBEmissionModifiee = true;
    if (Index != emission::texte::FichierImage) {
        return;
    }
    scope.step([&] {
        // Only while the frame lies on the page that is shown.
        if (SftTabs::top(FrameEmissionImage) > 0) {
            // Only the top changes: the left is given back as read, and the pixel width and height
            // are converted because this call takes twips.
            SftTabs::setGeometryTwips(FrameEmissionImage, SftTabs::left(FrameEmissionImage),
                                      pages::kImageFrameTop,
                                      common::twips::fromPixels(FrameEmissionImage->width()),
                                      common::twips::fromPixels(FrameEmissionImage->height()));
        }
    });
    scope.step([&] { FichierImageChange(); });
}

// Message boxes and DoEvents let events through in the middle of the work, so a nested call
// returns at once; the guard lowers the flag on every way out. The work is cut into steps so that
// one failing part is handled by the error scope on its own.
void Frm_Main::FichierImageChange() {
    if (PvBFichierImageEnCours) {
        return;
    }
    PvBFichierImageEnCours = true;
    const auto fin = qScopeGuard([this] { PvBFichierImageEnCours = false; });
    common::ErrorScope scope(kMainWindowModule + u"FichierImageChange"_s);
    platform::controls::TextBox* width = TexteEmission[emission::texte::LargeurImage];
    platform::controls::TextBox* hauteur = TexteEmission[emission::texte::HauteurImage];
    platform::controls::CheckBox* lock = CheckEmission[emission::coche::ProportionsImage];
    const auto preview = [this](int32_t l, int32_t h) { ImageImage->setGeometry(0, 0, l, h); };
    const auto slidersOnPreview = [this] {
        SliderEmissionImageHorizontal->LetValue(ImageImage->width());
        SliderEmissionImageVertical->LetValue(ImageImage->height());
    };

    QString path = TexteEmission[emission::texte::FichierImage]->Text();
    scope.step([&] {
        if (!common::trimBlanks(path).isEmpty() &&
            !Lib_Main::File_Exist(path, kMainWindowModule + u"FichierImageChange"_s, false)) {
            platform::win::MsgBox(u"Fichier '"_s + path + u"' non trouvé"_s,
                                  platform::win::mb::vbOKOnly + platform::win::mb::vbInformation,
                                  windowTitle(), this);
            // Only the local copy is emptied: the box keeps the name, and the work goes on as for
            // a page without an image.
            path.clear();
        }
    });

    if (common::trimBlanks(path).isEmpty()) {
        scope.step([&] {
            ImageImage->clear();
            PictureDefault->clear();
            PictureDefault->resize(0, 0);
            FrameEmissionImage->hide();
        });
        scope.step([&] {
            preview(mainwindow::kRssImageWidth, mainwindow::kHauteurImageRss);
            slidersOnPreview();
        });
        scope.step([&] {
            for (platform::controls::TextBox* box :
                 {TexteEmissionImageFormat, TexteEmissionImageTaille, width, hauteur,
                  TexteEmissionImageLargeurDefault, TexteEmissionImageHauteurDefault}) {
                box->setText(QString());
            }
        });
        scope.step([&] {
            lock->setEnabled(true);
            // The state is read back from the lock because a Qt widget also counts as disabled
            // while its parent is, so the sliders follow the lock's real state.
            SliderEmissionImageHorizontal->LetEnabled(lock->isEnabled());
            SliderEmissionImageVertical->LetEnabled(lock->isEnabled());
        });
        PvFRatioImage = 0.0F;
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // Gives the wait cursor and pending events their turn before the file is read.
        Lib_Main::DoEvents();
        // One read of the file serves both holders: the measure and the preview.
        platform::Result<mainwindow::PictureFile> image = mainwindow::PictureFile{};
        scope.step([&] {
            image = mainwindow::readPicture(platform::win::toNativePath(path));
            const mainwindow::PictureFile shown = image.valueOr({});
            PictureDefault->setPixmap(QPixmap::fromImage(shown.preview));
            // The holder takes the picture's own size, not that of the pixmap it shows, because
            // the size boxes and the ratio below are read from its width and height. A failed read
            // makes it 0 by 0.
            PictureDefault->resize(shown.ownSize.isValid() ? shown.ownSize : QSize(0, 0));
            if (!image.ok()) {
                // Nothing of another show's picture stays beside this show.
                ImageImage->clear();
                // Raised last, because nothing after it in this step would run.
                common::raise(image.error().number(), image.error().description());
            }
        });
        scope.step([&] { FrameEmissionImage->show(); });
        scope.step([&] {
            TexteEmissionImageLargeurDefault->setText(QString::number(PictureDefault->width()));
            TexteEmissionImageHauteurDefault->setText(QString::number(PictureDefault->height()));
        });
        // A picture of 1400 by 700 gives 2.0. Without a height the ratio is 0, which avoids a
        // division by zero and tells ScrollTailleImage that no ratio is known.
        PvFRatioImage = PictureDefault->height() > 0
                            ? static_cast<float>(PictureDefault->width()) /
                                  static_cast<float>(PictureDefault->height())
                            : 0.0F;
        scope.step([&] {
            if (image.ok()) {
                ImageImage->setPixmap(PictureDefault->pixmap());
            }
        });
        // The two fixed sizes drive the sliders and disable the lock. The free size works the
        // other way round: the sliders give the preview its size, and the lock can be used.
        scope.step([&] {
            if (OptionEmissionImageTaille[emission::taille::Recommandee]->isChecked()) {
                preview(mainwindow::kRssImageWidth, mainwindow::kHauteurImageRss);
                slidersOnPreview();
                lock->setEnabled(false);
            } else if (OptionEmissionImageTaille[emission::taille::Maximale]->isChecked()) {
                preview(mainwindow::kRssImageMaxWidth, mainwindow::kHauteurImageMaxRss);
                slidersOnPreview();
                lock->setEnabled(false);
            } else if (OptionEmissionImageTaille[emission::taille::Libre]->isChecked()) {
                preview(SliderEmissionImageHorizontal->Value(),
                        SliderEmissionImageVertical->Value());
                lock->setEnabled(true);
            }
        });
        scope.step([&] {
            SliderEmissionImageHorizontal->LetEnabled(lock->isEnabled());
            SliderEmissionImageVertical->LetEnabled(lock->isEnabled());
        });
        scope.step([&] {
            // The split parts land in a shared record, so the extension must be read before
            // another path is split.
            Lib_Public::EclateRepFicExt(path);
            TexteEmissionImageFormat->setText(
                mainwindow::imageFormatText(Lib_Public::PbTRepFicExt.Ext));
        });
        scope.step([&] {
            TexteEmissionImageTaille->setText(
                Lib_Main::LibSize(static_cast<double>(Lib_Main::GetFileInfo(path).Taille)));
        });
        scope.step([&] {
            width->setText(QString::number(ImageImage->width()));
            hauteur->setText(QString::number(ImageImage->height()));
        });
        // The lock counts whether or not the mode left it enabled.
        if (lock->Value() == 1) {
            // Height first, then width: the second call starts from the width the first has put on
            // the horizontal slider, so the width has the last word.
            scope.step([&] { ScrollTailleImage(2); });
            scope.step([&] { ScrollTailleImage(1); });
        }
    }
    scope.step([&] { FrameEmissionImage->resize(ImageImage->size()); });
}

// NoSlider is 1 for the horizontal slider and 2 for the vertical one; another number only notifies
// the observer and fits the frame. Setting a slider here may lead back into this method, and the
// flag then keeps the nested call from sizing again.
void Frm_Main::ScrollTailleImage(int16_t NoSlider) {
    ScrollTailleImageObserver::notify(NoSlider);
    common::ErrorScope scope(kMainWindowModule + u"ScrollTailleImage"_s);
    if ((NoSlider == 1 || NoSlider == 2) && !PvBScrollTailleImageEnCours) {
        PvBScrollTailleImageEnCours = true;
        const auto fin = qScopeGuard([this] { PvBScrollTailleImageEnCours = false; });
        Slider* horizontal = SliderEmissionImageHorizontal;
        Slider* vertical = SliderEmissionImageVertical;
        scope.step([&] {
            const bool locked = CheckEmission[emission::coche::ProportionsImage]->Value() == 1;
            // Locked but with a ratio of 0, neither branch runs and the preview keeps its size.
            if (locked && PvFRatioImage > 0.0F) {
                const mainwindow::PreviewSize taille =
                    NoSlider == 1 ? mainwindow::fitWidth(horizontal->Value(), PvFRatioImage)
                                  : mainwindow::fitHeight(vertical->Value(), PvFRatioImage);
                vertical->LetValue(taille.height);
                horizontal->LetValue(taille.width);
                // The height comes from the slider just set, so the preview shows the value the
                // slider really holds.
                ImageImage->setGeometry(0, 0, taille.width, vertical->Value());
            } else if (!locked) {
                // Only the dimension that changed follows its slider.
                if (NoSlider == 1) {
                    // With a preview of 300 by 200, moving this slider to 350 gives 350 by 200.
                    ImageImage->resize(horizontal->Value(), ImageImage->height());
                } else {
                    ImageImage->resize(ImageImage->width(), vertical->Value());
                }
            }
        });
        scope.step([&] {
            TexteEmission[emission::texte::LargeurImage]->setText(
                QString::number(ImageImage->width()));
            TexteEmission[emission::texte::HauteurImage]->setText(
                QString::number(ImageImage->height()));
        });
    }
    // Stands outside the flag's block, so the frame fits the preview after a nested call too.
    scope.step([&] { FrameEmissionImage->resize(ImageImage->size()); });
}

void Frm_Main::SliderEmissionImageHorizontal_Scroll() {
    ScrollTailleImage(1);
}

void Frm_Main::SliderEmissionImageVertical_Scroll() {
    ScrollTailleImage(2);
}

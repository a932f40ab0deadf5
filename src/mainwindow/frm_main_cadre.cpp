// The main window's frame: the main tabs with the grid pages and their sub-tabs, the incidents
// page, the bottom buttons, and the layout that keeps them in place as the window is shown and
// the tabs change.
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

#include "common/errors.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_log.h"
#include "common/lib_public_texte.h"
#include "common/log_lists.h"
#include "look/lib_look.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_pages.h"
#include "platform/controls/container_fit.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/list_view.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/shape.h"

using namespace Qt::StringLiterals;
using platform::controls::SftTabs;

namespace {

// Design of the window, in twips.
constexpr int kWindowWidth = 11655;
constexpr int kWindowHeight = 9015;
// Rectangles are left, top, width and height in twips, counted from the parent control. The height
// here and the tops of the bottom buttons are starting values, since Form_Resize sets them again.
constexpr QRect kSftTabsMain(0, 0, 11655, 8535);
constexpr QRect kPictureGridMenu(30, 390, 11530, 435);
constexpr QRect kFpSpread(0, 840, 11595, 2655);
constexpr QRect kSftTabsSsMenu(60, 3510, 11535, 4935);
constexpr QRect kCommandView(8100, 8580, 1095, 375);
constexpr QRect kCommandStandby(9240, 8580, 1275, 375);
constexpr QRect kCommandQuitter(10560, 8580, 1035, 375);
constexpr QRect kLabelIncidents(120, 8520, 3255, 435);
constexpr QRect kIncidentList(120, 480, 11415, 7365);
constexpr QRect kCommandIncidentsPurge(120, 7920, 1095, 375);
constexpr QRect kListViewPublication(120, 480, 11415, 7365);
// The four tool images of a strip: 480 × 405 at these lefts.
constexpr std::array<int, 4> kLeftImagesGrille{0, 480, 1020, 1500};
constexpr int kGridImageWidth = 480;
constexpr int kHauteurImageGrille = 405;
// Bottom of the buttons above the window's lower edge, by the look's frame flag.
constexpr int kFramedButtonMargin = 810;
// Form_Resize takes the button height and this margin off the outer window height. With 9015 twips
// and buttons of 375, the unframed margin puts their top at 9015 - 375 - 780 = 7860, the framed
// one at 7830.
constexpr int kUnframedButtonMargin = 780;
constexpr int kButtonGap = 60;
constexpr int kLeftImage = 9240;
const QColor kGrisPictureGridMenu(128, 128, 128);

// The background is a child of the tab control, and lower() puts it under its siblings so that the
// pages cover it. Its size comes from the tabs' present size, so this has to be called again
// whenever they are resized.
void placeFond(QWidget* fond, const QWidget* tabs) {
    fond->lower();
    SftTabs::setGeometryTwips(fond, SftTabs::kPageLeft, SftTabs::kPageTop,
                              common::twips::fromPixels(tabs->width()) - SftTabs::kPageWidthMargin,
                              common::twips::fromPixels(tabs->height()) -
                                  SftTabs::kPageHeightMargin);
}

QPushButton* frameButton(QWidget* parent, const QString& name, const QString& caption,
                         const QRect& twips) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    SftTabs::setGeometryTwips(button, twips);
    return button;
}

// The incidents page follows the height its tab control leaves it: the list gives up what the
// page lacks, so that "Purger" stays on the page under it whatever the window's height.
class IncidentsPageLayout : public QObject {
public:
    // Build this only once the list and the button stand at their design places, which become the
    // limits for later layouts. QRect::bottom() is the last row inside the rectangle: a list at 32
    // with height 491 ends on row 522, and a button at 528 gives a gap of 6.
    IncidentsPageLayout(QWidget* page, QWidget* list, QWidget* purge)
        : QObject(page)
        , m_list(list)
        , m_purge(purge)
        , m_designPurgeTop(purge->y())
        , m_designListHeight(list->height())
        , m_gap(purge->y() - list->geometry().bottom()) {
        // The page is the parent, so the filter lives as long as the page it watches and no
        // pointer to it needs keeping.
        page->installEventFilter(this);
    }

protected:
    // The page already has its new height when the Resize event comes through. Returning false
    // lets the page handle the event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            place(static_cast<QWidget*>(watched)->height());
        }
        return false;
    }

private:
    void place(int pageHeight) {
        // The button never goes below its design top, nor above 0. With a design top of 528 and a
        // button 25 pixels high, a page of 500 gives min(528, 500 - 25 - 6) = 469; a page of 20
        // gives -11 and so 0.
        const int purgeTop =
            std::max(0, std::min(m_designPurgeTop, pageHeight - m_purge->height() - kPageMargin));
        m_purge->move(m_purge->x(), purgeTop);
        // With the button at 469, a gap of 6 and a list top of 32, the list is 431 high. A
        // negative result becomes 0.
        m_list->resize(m_list->width(),
                       std::clamp(purgeTop - m_gap - m_list->y(), 0, m_designListHeight));
    }

    static constexpr int kPageMargin = 6;
    QWidget* m_list;
    QWidget* m_purge;
    int m_designPurgeTop;
    int m_designListHeight;
    int m_gap;
};

} // namespace

// Builds the controls from the outside in and connects most of them last. Form_Resize and the tab
// handlers use the member pointers without testing them, so a control must exist before a step
// that can reach it.
void Frm_Main::buildFrame() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    // The design's widths are the window's outer width: its controls keep within the client area.
    platform::controls::fitClientArea(this, central);

    SftTabsMain = new SftTabs(central);
    SftTabsMain->setObjectName(u"SftTabsMain"_s);
    SftTabs::setGeometryTwips(SftTabsMain, kSftTabsMain);
    // Entry 0 is the main tabs' background; the sub-tabs of page i have entry i + 1. This one gets
    // its place later, from showEvent or SftTabsMain_Switched.
    ShapeFond[0] = new platform::controls::Shape(SftTabsMain);

    // These captions and the main tabs' captions also serve as keys: TabResizeIdx and the two
    // Switched handlers find the shown page by its tab text, so a caption changed here must be
    // changed there too.
    const std::array<QStringList, 2> subTabs{
        QStringList{u"Requis"_s, u"Optionnels"_s, u"FTP"_s, u"Image"_s, u"Flux"_s},
        QStringList{u"Requis"_s, u"Optionnels"_s, u"Son"_s, u"Image"_s, u"Flux"_s}};
    const std::array<QString, 2> tabs{u"Emissions"_s, u"Articles"_s};
    const std::array<QString, 4> images{u"ImageAdd"_s, u"ImageDel"_s, u"ImageDuplicate"_s,
                                        u"ImageSave"_s};
    for (size_t i = 0; i < 2; ++i) {
        QWidget* page = SftTabsMain->addPage(tabs[i]);
        auto* strip = new QFrame(page);
        strip->setObjectName(u"PictureGridMenu_%1"_s.arg(i));
        strip->setFrameShape(QFrame::NoFrame);
        QPalette palette = strip->palette();
        palette.setColor(QPalette::Window, kGrisPictureGridMenu);
        strip->setPalette(palette);
        strip->setAutoFillBackground(true);
        SftTabs::setGeometryTwips(strip, kPictureGridMenu);
        PictureGridMenu[i] = strip;
        for (size_t k = 0; k < images.size(); ++k) {
            auto* image = new platform::controls::PictureBox(strip);
            image->setObjectName(u"%1_%2"_s.arg(images[k]).arg(i));
            image->setGeometry(common::twips::toPixels(kLeftImagesGrille[k]), 0,
                               common::twips::toPixels(kGridImageWidth),
                               common::twips::toPixels(kHauteurImageGrille));
            // The table turns the image number into its member array, so its order must match the
            // names and the lefts. For k = 2 and i = 1, the image named ImageDuplicate_1 stands at
            // left 1020 and goes into ImageDuplicate[1].
            const std::array<std::array<platform::controls::PictureBox*, 2>*, 4> tableaux{
                &ImageAdd, &ImageDel, &ImageDuplicate, &ImageSave};
            (*tableaux[k])[i] = image;
        }
        auto* grid = new platform::controls::FpSpread(page);
        grid->setObjectName(i == 0 ? u"fpSpreadEmission"_s : u"fpSpreadArticle"_s);
        SftTabs::setGeometryTwips(grid, kFpSpread);
        (i == 0 ? fpSpreadEmission : fpSpreadArticle) = grid;
        auto* subMenu = new SftTabs(page);
        subMenu->setObjectName(u"SftTabsSsMenu_%1"_s.arg(i));
        SftTabs::setGeometryTwips(subMenu, kSftTabsSsMenu);
        ShapeFond[i + 1] = new platform::controls::Shape(subMenu);
        for (const QString& texte : subTabs[i]) {
            subMenu->addPage(texte);
        }
        // The background starts at its design place, behind the pages and below the tabs.
        placeFond(ShapeFond[i + 1], subMenu);
        SftTabsSsMenu[i] = subMenu;
        // The page number is captured by value because the loop variable is gone when the signal
        // comes.
        connect(subMenu, &SftTabs::switched, this,
                [this, i] { SftTabsSsMenu_Switched(static_cast<int16_t>(i)); });
    }
    for (size_t i = 0; i < ShapeFond.size(); ++i) {
        ShapeFond[i]->setObjectName(u"ShapeFond_%1"_s.arg(i));
        ShapeFond[i]->setFillColor(palette().color(QPalette::Button));
    }

    buildEmissionControls();
    buildArticleControls();

    ListViewPublication[0] =
        new platform::controls::ListView(SftTabsMain->addPage(u"Publication"_s));
    ListViewPublication[0]->setObjectName(u"ListViewPublication_0"_s);
    SftTabs::setGeometryTwips(ListViewPublication[0], kListViewPublication);
    buildPublicationPage(ListViewPublication[0]->parentWidget());
    QWidget* pageIncidents = SftTabsMain->addPage(u"Incidents"_s);
    ListeIncidents[0] = new QListWidget(pageIncidents);
    ListeIncidents[0]->setObjectName(u"ListeIncidents"_s);
    SftTabs::setGeometryTwips(ListeIncidents[0], kIncidentList);
    CommandIncidentsPurge[0] = frameButton(pageIncidents, u"CommandIncidentsPurge_0"_s, u"Purger"_s,
                                           kCommandIncidentsPurge);
    new IncidentsPageLayout(pageIncidents, ListeIncidents[0], CommandIncidentsPurge[0]);

    CommandVisualiser =
        frameButton(central, u"CommandVisualiser"_s, u"Visualiser..."_s, kCommandView);
    CommandMiseEnVeille =
        frameButton(central, u"CommandMiseEnVeille"_s, u"Mettre en veille"_s, kCommandStandby);
    CommandQuitter = frameButton(central, u"CommandQuitter"_s, u"Quitter"_s, kCommandQuitter);
    // The window's default button: Enter where no other control takes it asks to quit.
    CommandQuitter->setDefault(true);
    CommandQuitter->setAutoDefault(true);

    LabelIncidents = new QLabel(u"Incidents..."_s, central);
    LabelIncidents->setObjectName(u"LabelIncidents"_s);
    QFont font(u"Arial"_s, 18);
    font.setBold(true);
    LabelIncidents->setFont(font);
    LabelIncidents->setStyleSheet(u"color: red; background: transparent;"_s);
    SftTabs::setGeometryTwips(LabelIncidents, kLabelIncidents);
    LabelIncidents->hide();

    ImageDragAndDrop = new platform::controls::PictureBox(central);
    ImageDragAndDrop->setObjectName(u"ImageDragAndDrop"_s);
    ImageDragAndDrop->hide();

    // The incidents page shows the incidents list that the log keeps.
    common::HiddenListBox& incidents = common::logControls().ListeIncidents;
    // Lines logged before the window existed are copied first, and the signals bring the later
    // ones. The list widget is the context of both connections, so they end with it even if the
    // log's list lives on.
    ListeIncidents[0]->addItems(incidents.lines());
    connect(&incidents, &common::HiddenListBox::itemAdded, ListeIncidents[0],
            [this](const QString& line) { ListeIncidents[0]->addItem(line); });
    connect(&incidents, &common::HiddenListBox::cleared, ListeIncidents[0],
            [this] { ListeIncidents[0]->clear(); });

    connect(CommandQuitter, &QPushButton::clicked, this, [this] { CommandQuitter_Click(); });
    connect(SftTabsMain, &SftTabs::switched, this, [this] { SftTabsMain_Switched(); });

    // The fixed size is set after these calls because a resize runs Form_Resize, which moves the
    // buttons, the label and the tabs.
    buildMenus();
    connectGrids();
    connectCommands();

    // Outer size fixed by the design; the client area is what is left inside the borders. The
    // border cannot be dragged and the window cannot be maximised: its pages are laid out for
    // this size only.
    setFixedSize(common::twips::toPixels(kWindowWidth - common::twips::kNonClientWidth),
                 common::twips::toPixels(kWindowHeight - common::twips::nonClientHeight()));
    common::refuseMaximize(this);
}

void Frm_Main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void Frm_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The window first lays out before its client area is shown, and the client area keeps its
    // controls inside it once shown: the strips, the sub-tabs and the background then follow the
    // tab control's width.
    common::ErrorScope scope(u"Frm_Main:showEvent"_s);
    scope.step([&] { TabResize(-1, -1); });
    scope.step([&] { placeFond(ShapeFond[0], SftTabsMain); });
}

// The order matters: the tab control's height is measured from the top of CommandQuitter, and the
// strip, the sub-tabs and the background then take their size from the tab control.
void Frm_Main::Form_Resize() {
    common::ErrorScope scope(u"Frm_Main:Form_Resize"_s);
    // A minimized window gives no useful height, so the layout it had is kept.
    if (isMinimized()) {
        return;
    }
    scope.step([&] {
        const int hauteur = common::twips::outerHeight(this);
        const int marge = Lib_Look::PbLCadreLook == 1 ? kFramedButtonMargin : kUnframedButtonMargin;
        const int top = hauteur - common::twips::fromPixels(CommandQuitter->height()) - marge;
        for (QPushButton* button : {CommandQuitter, CommandMiseEnVeille, CommandVisualiser}) {
            SftTabs::setGeometryTwips(button, SftTabs::left(button), top,
                                      common::twips::fromPixels(button->width()),
                                      common::twips::fromPixels(button->height()));
        }
        // The incidents label goes with the buttons: at its design place it lies below the
        // window's edge once the window is laid out, and an incident would go unseen.
        const int hauteurLabel = common::twips::fromPixels(LabelIncidents->height());
        // The label ends level with the buttons: with their top at 7860 and heights of 375 and
        // 435, its own top is 7860 + 375 - 435 = 7800.
        SftTabs::setGeometryTwips(LabelIncidents, SftTabs::left(LabelIncidents),
                                  top + common::twips::fromPixels(CommandQuitter->height()) -
                                      hauteurLabel,
                                  common::twips::fromPixels(LabelIncidents->width()), hauteurLabel);
    });
    scope.step([&] {
        // The tabs end one gap above the buttons: 7860 - 60 - 0 = 7800 twips, in place of the
        // design's 8535.
        int32_t hauteur = SftTabs::top(CommandQuitter) - kButtonGap - SftTabs::top(SftTabsMain);
        Lib_Public::CheckValiditeValeurMin(hauteur, 0);
        SftTabsMain->resize(SftTabsMain->width(), common::twips::toPixels(hauteur));
    });
    // The tab has not changed, but its handler is what fits the page to the new size. If the
    // Incidents page is shown, a resize therefore also clears the incident signs.
    scope.step([&] { SftTabsMain_Switched(); });
}

void Frm_Main::SftTabsMain_Switched() {
    common::ErrorScope scope(u"Frm_Main:SftTabsMain_Switched"_s);
    scope.step([&] { TabResize(-1, -1); });
    scope.step([&] { placeFond(ShapeFond[0], SftTabsMain); });
    scope.step([&] {
        // Opening the page counts as having seen the incidents, so the timer, the label and the
        // log's flag are all reset together.
        if (SftTabsMain->tabText(SftTabsMain->currentIndex()) == u"Incidents"_s) {
            TimerIncidents->stop();
            LabelIncidents->hide();
            common::logControls().CheckIncidents.setValue(false);
        }
    });
}

void Frm_Main::SftTabsSsMenu_Switched(int16_t Index) {
    common::ErrorScope scope(u"Frm_Main:SftTabsSsMenu_Switched"_s);
    // Tested before the casts, because a negative number cast to size_t would become a huge index.
    if (Index < 0 || Index > 1) {
        return;
    }
    SftTabs* subMenu = SftTabsSsMenu[static_cast<size_t>(Index)];
    scope.step([&] { placeFond(ShapeFond[static_cast<size_t>(Index) + 1], subMenu); });
    scope.step([&] {
        if (subMenu->tabText(subMenu->currentIndex()) != u"Image"_s) {
            return;
        }
        // A left of 120 becomes 9240, while one of 0 or less is kept, and the top follows the same
        // rule on its own. The size is read back unchanged because the setter takes all four
        // values.
        const int left = SftTabs::left(FrameEmissionImage);
        const int top = SftTabs::top(FrameEmissionImage);
        const int width = common::twips::fromPixels(FrameEmissionImage->width());
        const int hauteur = common::twips::fromPixels(FrameEmissionImage->height());
        // Each coordinate moves only while it lies on the page that is shown.
        SftTabs::setGeometryTwips(FrameEmissionImage, left > 0 ? kLeftImage : left,
                                  top > 0 ? pages::kImageFrameTop : top, width, hauteur);
    });
}

// A -1 in either argument has TabResizeIdx look up the shown page, which can overwrite both local
// copies. The other page is fitted when SftTabsMain_Switched runs for it.
void Frm_Main::TabResize(int16_t Tab, int16_t SubTab) {
    common::ErrorScope scope(u"Frm_Main:TabResize"_s);
    if (Tab == -1 || SubTab == -1) {
        scope.step([&] { TabResizeIdx(Tab, SubTab); });
    }
    // Publication (2) and Incidents (3) have no strip or sub-tabs, and -1 remains when the tab
    // text is not known. Returning here, before redraw is turned off, cannot leave the tabs
    // unpainted.
    if (Tab != 0 && Tab != 1) {
        return;
    }
    const auto i = static_cast<size_t>(Tab);
    scope.step([&] { SftTabsMain->setRedraw(false); });
    scope.step([&] {
        const int width =
            common::twips::fromPixels(SftTabsMain->width()) - SftTabs::kPageWidthMargin;
        SftTabs::setGeometryTwips(PictureGridMenu[i], SftTabs::kPageLeft,
                                  SftTabs::top(PictureGridMenu[i]), width,
                                  common::twips::fromPixels(PictureGridMenu[i]->height()));
        SftTabs::setGeometryTwips(SftTabsSsMenu[i], SftTabs::kPageLeft,
                                  SftTabs::top(SftTabsSsMenu[i]), width,
                                  common::twips::fromPixels(SftTabsSsMenu[i]->height()));
    });
    scope.step([&] { SftTabsMain->setRedraw(true); });
}

// The results go back through the references, and a text with no match leaves the caller's value.
// The numbers are positions in these two lists, not the control's indexes: on Articles, Image is
// the fourth sub-tab but gives Tab 1 and SubTab 2, while Son leaves SubTab as it was.
void Frm_Main::TabResizeIdx(int16_t& Tab, int16_t& SubTab) {
    static const QStringList kTabs{u"Emissions"_s, u"Articles"_s, u"Publication"_s, u"Incidents"_s};
    static const QStringList kSubTabs{u"Requis"_s, u"Optionnels"_s, u"Image"_s};
    common::ErrorScope scope(u"Frm_Main:TabResizeIdx"_s);
    scope.step([&] {
        const auto main = kTabs.indexOf(SftTabsMain->tabText(SftTabsMain->currentIndex()));
        if (main < 0) {
            return;
        }
        Tab = static_cast<int16_t>(main);
        // Only the first two pages have sub-tabs, so for Publication Tab becomes 2 and SubTab is
        // left alone.
        if (main > 1) {
            return;
        }
        const SftTabs* subMenu = SftTabsSsMenu[static_cast<size_t>(main)];
        const auto under = kSubTabs.indexOf(subMenu->tabText(subMenu->currentIndex()));
        if (under >= 0) {
            SubTab = static_cast<int16_t>(under);
        }
    });
}

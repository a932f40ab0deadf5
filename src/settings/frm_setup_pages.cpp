// The options window's frame: its tab controls, pages and controls, and the connections of
// their events to the window's handlers.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QUdpSocket>
#include <QVBoxLayout>

#include "common/lib_public_fenetres.h"
#include "common/log_lists.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/container_fit.h"
#include "platform/controls/my_frame.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/shape.h"
#include "platform/controls/text_box.h"
#include "platform/controls/win_colour.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;
using platform::controls::SftTabs;

namespace {

// Design of the window, in twips.
constexpr int kDesignWidth = 12435;
constexpr int kDesignHeight = 6915;
// The QRect values here merely hold four numbers (left, top, width, height in twips) that
// tabControl() unpacks again. The outer rectangle is relative to the window, the nested ones to
// the page their tab control sits on.
constexpr QRect kSftTabsOptions{0, 0, 12435, 6345};
constexpr QRect kSftTabsGeneral{60, 360, 12300, 5895};
constexpr QRect kSftTabsPeripheriques{60, 780, 12315, 5505};
// The outer tab control once sized for the buttons, under a look with frame (the lower of the
// two heights): the converter's version row sits at the bottom of page "Convert" within it, and
// the effects' tab control ends above that row (its pages' lowest control is at 3240).
constexpr int kSftTabsOptionsSizedHeight = 5955;
// 60 twips of margin and one 285-high row are taken off the bottom: 5955 - 60 - 285 = 5610. A
// change of the sized height moves the version row and, through it, the height of kSftTabsConvert.
constexpr int kConvertVersionTop = kSftTabsOptionsSizedHeight - 60 - 285;
// The height is what remains between the top at 1740 and a 60 margin above the version row: 5610 -
// 60 - 1740 = 3810. The lowest row of its pages ends at 3240 + 285 = 3525, so it still fits.
constexpr QRect kSftTabsConvert{60, 1740, 12315, kConvertVersionTop - 60 - 1740};
constexpr int kButtonWidth = 1035;
constexpr int kButtonHeight = 375;
// The two buttons stand 45 apart: 10260 + 1035 = 11295, and the next begins at 11340. It ends at
// 12375, which is 60 short of the design width.
constexpr int kCommandSaveLeft = 10260;
constexpr int kCommandFermerLeft = 11340;
// The default height in place() and button(). label() relies on it too, since its own offset and
// height add up to this value.
constexpr int kRowHeight = 285;
constexpr int kFtpHeadingTop = 480;
constexpr int kFtpFirstRowTop = 720;
// The step must stay above the tallest control of a row, the 315-high combo box, or neighbouring
// rows would overlap.
constexpr int kFtpRowStep = 420;
constexpr int kUdpHeadingTop = 480;
constexpr int kUdpFirstRowTop = 780;
constexpr int kUdpRowStep = 420;
constexpr int kLogRefreshMs = 1000;

// The FTP page's columns: heading, left and width.
struct Column {
    // Null for a column whose controls carry their own caption. Such columns are left out of the
    // lists that draw the headings.
    const char16_t* heading;
    int left;
    int width;
};
// The columns are placed by hand, each left being the previous left plus width plus a gap.
// "Serveur" ends at 120 + 2895 = 3015 and "Port" starts 45 further at 3060. Widening one column
// means moving those to its right, and the last already ends at 11580 + 795 = 12375.
constexpr Column kFtpServer{u"Serveur", 120, 2895};
constexpr Column kFtpPort{u"Port", 3060, 555};
constexpr Column kFtpUser{u"Utilisateur", 3660, 1035};
constexpr Column kFtpPW{u"Mot de passe", 4740, 1155};
constexpr Column kFtpCnx{u"Connexion", 5940, 975};
constexpr Column kFtpFolder{u"Dossier", 6960, 3315};
constexpr Column kFtpRetry{nullptr, 10380, 675};
constexpr Column kFtpTester{nullptr, 11100, 435};
constexpr Column kFtpTrfEmission{nullptr, 11580, 795};

// The listener rows' columns on both pages of "Réseau".
constexpr Column kUdpTargetLabel{u"Libellé", 120, 2400};
// On both pages the gap between text columns is 120: 120 + 2400 = 2520, then 2640 here. The gap
// after the "Activer" check box is 45, as 120 + 1035 = 1155 and the next column starts at 1200.
constexpr Column kUdpTargetIP{u"IP cible", 2640, 1920};
constexpr Column kUdpTargetPort{u"Port", 4680, 960};
constexpr Column kUdpTargetSend{u"Données à envoyer", 5760, 4800};
constexpr Column kUdpTargetButton{nullptr, 10680, 1035};
constexpr Column kUdpActive{nullptr, 120, 1035};
constexpr Column kUdpSourceLabel{u"Libellé", 1200, 2400};
constexpr Column kUdpSourceIP{u"IP source", 3720, 1920};
constexpr Column kUdpSourcePort{u"Port", 5760, 960};
constexpr Column kUdpSourceReceived{u"Données reçues", 6840, 5280};

// Label-and-control rows inside a framed panel.
constexpr int kFrameFirstRow = 420;
constexpr int kFrameRowStep = 420;
constexpr int kFrameLabelLeft = 120;
constexpr int kFrameLabelWidth = 2040;
// The label column ends at 120 + 2040 = 2160, which leaves 120 before the fields. A caption that
// needs more width than 2040 has to be placed with label() directly, as the "Article" panel does.
constexpr int kFrameFieldLeft = 2280;

// Reads up to the terminating zero, which the heading literals have. It lets Column stay constexpr
// with plain pointers, the QString being made when a heading is drawn.
QString utf16Text(const char16_t* s) {
    return QString::fromUtf16(s);
}

// Returns the pointer it was given with its own type, so that a control can be created, named and
// assigned to a member in one expression.
template <typename W> W* named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

// Builds the name of a control array's element, for example "ShapeFond" and 3 give "ShapeFond(3)".
// The calls that format "(%1)" themselves produce the same form, so both ways can be mixed.
template <typename W> W* named(W* w, const QString& name, std::size_t index) {
    w->setObjectName(name + u'(' + QString::number(index) + u')');
    return w;
}

// Positions are relative to the parent widget. The conversion from twips is left to
// SftTabs::setGeometryTwips(), so callers must not pass pixels.
void place(QWidget* w, int left, int top, int width, int height = kRowHeight) {
    SftTabs::setGeometryTwips(w, left, top, width, height);
}

// Sets no object name; a label that is kept in a member must be named by the caller, as
// buildPageConvert() does.
QLabel* label(QWidget* parent, const QString& caption, int left, int top, int width,
              bool bold = false) {
    auto* l = new QLabel(caption, parent);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    // The label starts 30 lower than the field of its row and ends level with it: for a row at 480
    // it covers 510 to 765, as a 285-high field covers 480 to 765. Callers can therefore pass the
    // same top for both.
    place(l, left, top + 30, width, 255);
    return l;
}

FrmSetup::TextBox* textBox(QWidget* parent, const QString& name, int left, int top, int width) {
    auto* t = named(new FrmSetup::TextBox(parent), name);
    place(t, left, top, width);
    return t;
}

// A read-only box with a grey background, filled by the program: the button shadow, which the
// look keeps.
void lockGrey(FrmSetup::TextBox* t) {
    t->setLocked(true);
    t->setBackColor(platform::controls::kButtonShadow);
}

FrmSetup::ComboBox* comboBox(QWidget* parent, const QString& name, int left, int top, int width) {
    auto* c = named(new FrmSetup::ComboBox(parent), name);
    // Taller than the other row controls, 315 instead of 285, so a combo box reaches 30 below its
    // label.
    place(c, left, top, width, 315);
    return c;
}

FrmSetup::CheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, int left,
                             int top, int width) {
    auto* c = named(new FrmSetup::CheckBox(caption, parent), name);
    place(c, left, top, width);
    return c;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width, int height = kRowHeight) {
    auto* b = named(new QPushButton(caption, parent), name);
    // In a Qt dialog an auto-default button becomes the default one as soon as it has the focus.
    // Switching this off for the buttons made here keeps Enter tied to the one that
    // buildControls() marks with setDefault().
    b->setAutoDefault(false);
    place(b, left, top, width, height);
    return b;
}

FrmSetup::MyFrame* frame(QWidget* parent, const QString& name, const QString& caption, int left,
                         int top, int width, int height) {
    auto* f = named(new FrmSetup::MyFrame(caption, parent), name);
    place(f, left, top, width, height);
    return f;
}

// The label of row `row` of a framed panel, and the top of its field.
int frameRow(QWidget* parent, const QString& caption, int row) {
    // Row 0 lies at 420 and row 3 at 420 + 3 * 420 = 1680. The value is returned so that the
    // caller can put the field, and further buttons of that row, at the same height as the label.
    const int top = kFrameFirstRow + row * kFrameRowStep;
    label(parent, caption, kFrameLabelLeft, top, kFrameLabelWidth);
    return top;
}

// The pages exist when this returns, in the order of the list, so the caller can use page(0) and
// onwards at once. Those indexes are the only link between a caption and the code that fills its
// page.
FrmSetup::SftTabs* tabControl(QWidget* parent, const QString& name, const QRect& r,
                              std::initializer_list<QString> pages) {
    auto* t = named(new FrmSetup::SftTabs(parent), name);
    place(t, r.x(), r.y(), r.width(), r.height());
    for (const QString& p : pages) {
        t->addPage(p);
    }
    return t;
}

// The background shape lies on the tab control's first page, behind its controls.
FrmSetup::Shape* background(FrmSetup::SftTabs* tabs, std::size_t index) {
    auto* s = named(new FrmSetup::Shape(tabs->page(0)), u"ShapeFond"_s, index);
    // Moves the shape to the bottom of the stacking order among the page's children, so it cannot
    // cover a control whatever the order of creation.
    s->lower();
    return s;
}

} // namespace

// Creates the controls and stores them in the window's members; the Qt parents own them. No
// handler is attached here: connectHandlers() uses these pointers and must run afterwards, which
// also means that the starting texts and choices set during the build reach no handler.
void FrmSetup::buildControls() {
    // The design sizes are those of the whole window, borders and title bar included, while
    // setFixedSize() takes the client area. The non-client part is therefore taken off first,
    // still in twips.
    const int clientWidth = kDesignWidth - common::twips::kNonClientWidth;
    const int clientHeight = kDesignHeight - common::twips::nonClientHeight();
    // A fixed border: the pages are laid out for this size only.
    setFixedSize(common::twips::toPixels(clientWidth), common::twips::toPixels(clientHeight));
    common::refuseMaximize(this);
    // The design's widths are the window's outer width: its controls keep within the client area.
    platform::controls::fitClientArea(this, this);

    // The builders below pick their page by its position in this list: "Réseau" is third, so
    // buildPageNetwork() gets page(2). Inserting or moving a caption means renumbering those
    // calls.
    SftTabsOptions =
        tabControl(this, u"SftTabsOptions"_s, kSftTabsOptions,
                   {u"Général"_s, u"Son"_s, u"Réseau"_s, u"Convert"_s, u"FTP"_s, u"Log"_s});
    // The index is the shape's number in ShapeFond, not a page number. The shape goes on the first
    // page of the tab control passed in; the nested tab controls take numbers 1 to 3 in their own
    // page builders.
    ShapeFond[0] = background(SftTabsOptions, 0);
    buildPageGeneral(SftTabsOptions->page(0));
    buildPageSon(SftTabsOptions->page(1));
    buildPageNetwork(SftTabsOptions->page(2));
    buildPageConvert(SftTabsOptions->page(3));
    buildPageFtp(SftTabsOptions->page(4));
    buildPageLog(SftTabsOptions->page(5));

    // Created after the tab control, and Qt stacks later siblings on top. The tab control's design
    // rectangle reaches down to 6345, past the buttons' top at 6015, so the opposite order could
    // leave them covered.
    CommandSave = button(this, u"CommandSave"_s, u"Enregistrer"_s, kCommandSaveLeft, 6015,
                         kButtonWidth, kButtonHeight);
    CommandFermer = button(this, u"CommandFermer"_s, u"Fermer"_s, kCommandFermerLeft, 6015,
                           kButtonWidth, kButtonHeight);
    // The window's default button: Enter where no control takes it presses "Fermer".
    CommandFermer->setDefault(true);

    // One socket and one hidden label for each listener row, under the same index. The label's
    // Change signal is what connectHandlers() ties to labelDataArrivalChanged().
    for (std::size_t i = 0; i < kNbUdp; ++i) {
        SocketUDP[i] = named(new QUdpSocket(this), u"SocketUDP"_s, i);
        LabelDataArrivalUDP[i] = named(new HiddenLabel(this), u"LabelDataArrivalUDP"_s, i);
    }
    for (std::size_t i = 0; i < ListeSonsAUploader.size(); ++i) {
        ListeSonsAUploader[i] = named(new common::HiddenListBox(this), u"ListeSonsAUploader"_s, i);
    }

    // Only created and given its interval here. The timer does not run until it is started, and
    // connectHandlers() attaches refreshLogView() to its timeout.
    m_logTimer = new QTimer(this);
    m_logTimer->setInterval(kLogRefreshMs);
}

void FrmSetup::buildPageGeneral(QWidget* page) {
    SftTabsGeneral = tabControl(page, u"SftTabsGeneral"_s, kSftTabsGeneral,
                                {u"Radio"_s, u"Emission"_s, u"Article"_s, u"Divers"_s});
    ShapeFond[3] = background(SftTabsGeneral, 3);

    QWidget* radio = SftTabsGeneral->page(0);
    // The five rows of this panel reach from 420 to 420 + 4 * 420 = 2100, within its height of
    // 2700. The fields end at 2280 + 3480 = 5760, within its width of 5895.
    MyFrameRadio = frame(radio, u"MyFrameRadio"_s, u"Radio"_s, 120, 480, 5895, 2700);
    const int fieldWidth = 3480;
    TexteNomRadio = textBox(MyFrameRadio, u"TexteNomRadio"_s, kFrameFieldLeft,
                            frameRow(MyFrameRadio, u"Nom de la radio"_s, 0), fieldWidth);
    TexteProprietaireRadio =
        textBox(MyFrameRadio, u"TexteProprietaireRadio"_s, kFrameFieldLeft,
                frameRow(MyFrameRadio, u"Propriétaire de la radio"_s, 1), fieldWidth);
    TexteDefaultWebSite = textBox(MyFrameRadio, u"TexteDefaultWebSite"_s, kFrameFieldLeft,
                                  frameRow(MyFrameRadio, u"Site Web"_s, 2), fieldWidth);
    ComboEmissionLangue = comboBox(MyFrameRadio, u"ComboEmissionLangue"_s, kFrameFieldLeft,
                                   frameRow(MyFrameRadio, u"Langue"_s, 3), fieldWidth);
    ComboEmissionEncodage = comboBox(MyFrameRadio, u"ComboEmissionEncodage"_s, kFrameFieldLeft,
                                     frameRow(MyFrameRadio, u"Encodage"_s, 4), fieldWidth);

    // 60 twips wider than the design: the first caption needs the whole inside of the line in
    // the metric-compatible fonts, and the page has the room.
    MyFrameUploadDirect =
        frame(radio, u"MyFrameUploadDirect"_s, u"Upload"_s, 6120, 480, 6060, 2700);
    // The loop below runs over CheckRadioEnvoi and reads the caption with the same index, so
    // adding an element to that array requires a caption here.
    const QString uploadCaptions[] = {
        u"Uploader directement les informations saisies sur la fiche morceau (Vantorel)"_s,
        u"Uploader uniquement l'article du morceau pour le html / xml"_s,
        u"Générer un fichier html (et non xml)"_s,
        u"Mettre la date sous forme YYYYMMDD dans le nom du fichier html/xml"_s,
    };
    // These rows are 360 apart instead of the usual 420: the fourth check box lies at 420 + 3 *
    // 360 = 1500 and ends at 1785, which leaves room for the file name row at 1980.
    for (std::size_t i = 0; i < CheckRadioEnvoi.size(); ++i) {
        CheckRadioEnvoi[i] =
            checkBox(MyFrameUploadDirect, u"CheckRadioEnvoi(%1)"_s.arg(i), uploadCaptions[i], 120,
                     kFrameFirstRow + static_cast<int>(i) * 360, 5760);
    }
    label(MyFrameUploadDirect, u"Nom des fichiers"_s, 120, 1980, 1560);
    TextUploadFormatSon = textBox(MyFrameUploadDirect, u"TextUploadFormatSon"_s, 1740, 1980, 3000);
    // CommandEmission is filled sparsely: 0 and 1 here, 12 and 13 on the "Emission" page. The
    // index is what CommandEmission_Click() receives, so it must not be renumbered to close the
    // gap. connectHandlers() skips the null entries.
    CommandEmission[0] =
        button(MyFrameUploadDirect, u"CommandEmission(0)"_s, u"..."_s, 4800, 1980, 375);
    CommandEmission[0]->setToolTip(u"Liste des formats disponibles"_s);
    CommandEmission[1] =
        button(MyFrameUploadDirect, u"CommandEmission(1)"_s, u"Tester..."_s, 5220, 1980, 675);
    CommandEmission[1]->setToolTip(u"Affiche le nom du fichier"_s);

    QWidget* emission = SftTabsGeneral->page(1);
    MyFrameEmission = frame(emission, u"MyFrameEmission"_s, u"Emission"_s, 120, 480, 12000, 4020);
    const int emissionWidth = 6000;
    TexteEmissionWebMaster = textBox(MyFrameEmission, u"TexteEmissionWebMaster"_s, kFrameFieldLeft,
                                     frameRow(MyFrameEmission, u"WebMaster"_s, 0), emissionWidth);
    TexteEmissionCopyRight = textBox(MyFrameEmission, u"TexteEmissionCopyRight"_s, kFrameFieldLeft,
                                     frameRow(MyFrameEmission, u"Copyright"_s, 1), emissionWidth);
    TexteEmissionEditeur = textBox(MyFrameEmission, u"TexteEmissionEditeur"_s, kFrameFieldLeft,
                                   frameRow(MyFrameEmission, u"Editeur"_s, 2), emissionWidth);
    TexteEmissionCategorie = textBox(MyFrameEmission, u"TexteEmissionCategorie"_s, kFrameFieldLeft,
                                     frameRow(MyFrameEmission, u"Catégorie"_s, 3), emissionWidth);
    TexteEmissionDomaine = textBox(MyFrameEmission, u"TexteEmissionDomaine"_s, kFrameFieldLeft,
                                   frameRow(MyFrameEmission, u"Domaine"_s, 4), emissionWidth);
    TexteEmissionJournaliste =
        textBox(MyFrameEmission, u"TexteEmissionJournaliste"_s, kFrameFieldLeft,
                frameRow(MyFrameEmission, u"Journaliste"_s, 5), emissionWidth);
    // Kept in a variable because the field and both buttons share this row, 420 + 6 * 420 = 2940,
    // and the check box below is placed one step further, at 3360.
    const int formatTop = frameRow(MyFrameEmission, u"Nom des fichiers"_s, 6);
    TexteEmissionFormatSon = textBox(MyFrameEmission, u"TexteEmissionFormatSon"_s, kFrameFieldLeft,
                                     formatTop, emissionWidth);
    // The row is chained by hand: the field ends at 2280 + 6000 = 8280, this button starts 60
    // later and ends at 8715, and the next one starts at 8760. A change of emissionWidth has to be
    // carried over to both lefts.
    CommandEmission[12] =
        button(MyFrameEmission, u"CommandEmission(12)"_s, u"..."_s, 8340, formatTop, 375);
    CommandEmission[12]->setToolTip(u"Liste des formats disponibles"_s);
    CommandEmission[13] =
        button(MyFrameEmission, u"CommandEmission(13)"_s, u"Tester..."_s, 8760, formatTop, 675);
    CommandEmission[13]->setToolTip(u"Affiche le nom du fichier"_s);
    CheckEmissionNePublierQueLeSon =
        checkBox(MyFrameEmission, u"CheckEmissionNePublierQueLeSon"_s, u"Ne publier que le son"_s,
                 kFrameFieldLeft, formatTop + kFrameRowStep, 3000);

    QWidget* article = SftTabsGeneral->page(2);
    MyFrameArticle = frame(article, u"MyFrameArticle"_s, u"Article"_s, 120, 480, 12000, 2700);
    ComboArticleType = comboBox(MyFrameArticle, u"ComboArticleType"_s, kFrameFieldLeft,
                                frameRow(MyFrameArticle, u"Type"_s, 0), 2400);
    const int sonsTop = frameRow(MyFrameArticle, u"Dossier des sons"_s, 1);
    TextArticleDossierSons =
        textBox(MyFrameArticle, u"TextArticleDossierSons"_s, kFrameFieldLeft, sonsTop, 7800);
    CommandArticleDossierSon =
        button(MyFrameArticle, u"CommandArticleDossierSon"_s, u"..."_s, 10140, sonsTop, 375);
    frameRow(MyFrameArticle, u"Genre"_s, 2);
    // The top of row 3 is worked out here, 420 + 3 * 420 = 1680, instead of calling frameRow(),
    // because the caption needs a label 3120 wide and frameRow() gives 2040.
    const int recupTop = kFrameFirstRow + 3 * kFrameRowStep;
    label(MyFrameArticle, u"Récupération des données Tarvik"_s, kFrameLabelLeft, recupTop, 3120);
    const QString recup[] = {u"Titre"_s, u"Artiste"_s, u"BlocNote"_s};
    // The check boxes share one row at lefts 3360, 4680 and 6000. The step of 1320 leaves 120
    // between boxes 1200 wide, and the first starts 120 after the label's end at 3240. The
    // captions are read with the array's index and must match it in number.
    for (std::size_t i = 0; i < CheckArticleRecupDataTK.size(); ++i) {
        CheckArticleRecupDataTK[i] =
            checkBox(MyFrameArticle, u"CheckArticleRecupDataTK(%1)"_s.arg(i), recup[i],
                     3360 + static_cast<int>(i) * 1320, recupTop, 1200);
    }

    QWidget* divers = SftTabsGeneral->page(3);
    MyFrameWindows = frame(divers, u"MyFrameWindows"_s, u"Windows"_s, 120, 480, 5895, 1260);
    CheckReboot = checkBox(MyFrameWindows, u"CheckReboot"_s,
                           u"Mettre dans le groupe de démarrage Windows"_s, 120, 420, 5600);
    label(MyFrameWindows, u"Tempo."_s, 120, 810, 900);
    TexteRebootTemporisation =
        textBox(MyFrameWindows, u"TexteRebootTemporisation"_s, 1080, 810, 1200);
    TexteRebootTemporisation->setToolTip(u"Temporation lors du Reboot du poste"_s);
    label(MyFrameWindows, u"ms"_s, 2340, 810, 400);
    MyFrameDonnees =
        frame(divers, u"MyFrameDonnees"_s, u"Affichage des données"_s, 6120, 480, 6000, 1260);
    CheckAffichage[0] = checkBox(MyFrameDonnees, u"CheckAffichage(0)"_s,
                                 u"Afficher les identifiants des Emissions, ..."_s, 120, 420, 5700);
    MyFrameDossiers = frame(divers, u"MyFrameDossiers"_s, u"Dossiers"_s, 120, 1860, 12000, 1380);
    const QString dossiers[] = {u"Dossier pour les données à uploader"_s, u"Dossier temporaire"_s};
    // One label, box and browse button per folder, at 420 and 900. CommandDossier is filled by the
    // size of TexteDossier, and connectHandlers() later connects CommandDossier without testing
    // for null, so the two arrays must have the same length.
    for (std::size_t i = 0; i < TexteDossier.size(); ++i) {
        const int top = kFrameFirstRow + static_cast<int>(i) * 480;
        label(MyFrameDossiers, dossiers[i], 120, top, 3200);
        TexteDossier[i] = textBox(MyFrameDossiers, u"TexteDossier(%1)"_s.arg(i), 3360, top, 7800);
        CommandDossier[i] =
            button(MyFrameDossiers, u"CommandDossier(%1)"_s.arg(i), u"..."_s, 11220, top, 375);
    }
}

void FrmSetup::buildPageSon(QWidget* page) {
    label(page, u"Périphérique"_s, 240, 480, 1500);
    // One output is built, at index 0. connectHandlers() goes through kNbSorties entries of this
    // array and of the sliders without a null test, so raising that constant requires more
    // controls here.
    ComboPeripherique[0] = comboBox(page, u"ComboPeripherique(0)"_s, 1800, 480, 6000);
    label(page, u"Niveaux"_s, 240, 1080, 1500, true);
    label(page, u"Analogique"_s, 240, 1440, 1500);
    SliderAnalogLevelOut[0] =
        named(new QSlider(Qt::Horizontal, page), u"SliderAnalogLevelOut(0)"_s);
    // The scale is negative with its maximum, 0, at the right end. A click beside the handle moves
    // it by 10, an arrow key by 1.
    SliderAnalogLevelOut[0]->setRange(-100, 0);
    SliderAnalogLevelOut[0]->setPageStep(10);
    SliderAnalogLevelOut[0]->setSingleStep(1);
    place(SliderAnalogLevelOut[0], 1800, 1400, 6000, 375);
}

void FrmSetup::buildPageNetwork(QWidget* page) {
    label(page, u"Nom du poste"_s, 240, 420, 1500);
    TexteComputerName = textBox(page, u"TexteComputerName"_s, 1800, 420, 3000);
    label(page, u"Adresse IP du poste"_s, 5040, 420, 1800);
    TexteAdresseIP = textBox(page, u"TexteAdresseIP"_s, 6900, 420, 2400);
    for (TextBox* t : {TexteComputerName, TexteAdresseIP}) {
        // Locked, grey and also disabled: the boxes show what the program puts in them, and a
        // disabled widget does not take the keyboard focus either.
        lockGrey(t);
        t->setEnabled(false);
    }

    SftTabsPeripheriques = tabControl(page, u"SftTabsPeripheriques"_s, kSftTabsPeripheriques,
                                      {u"Emission"_s, u"Réception"_s});
    ShapeFond[1] = background(SftTabsPeripheriques, 1);
    QWidget* sendPage = SftTabsPeripheriques->page(0);
    QWidget* receivePage = SftTabsPeripheriques->page(1);
    // The column of the "Envoyer" buttons is absent from this list because its heading is null.
    // The receiving page leaves out its "Activer" column for the same reason.
    for (const Column& c : {kUdpTargetLabel, kUdpTargetIP, kUdpTargetPort, kUdpTargetSend}) {
        label(sendPage, utf16Text(c.heading), c.left, kUdpHeadingTop, c.width, true);
    }
    for (const Column& c : {kUdpSourceLabel, kUdpSourceIP, kUdpSourcePort, kUdpSourceReceived}) {
        label(receivePage, utf16Text(c.heading), c.left, kUdpHeadingTop, c.width, true);
    }
    // Row i is built on both pages in the same pass and at the same height, 780 for row 0 and 1200
    // for row 1, so the sending and receiving lists line up when the user switches between them.
    for (std::size_t i = 0; i < kNbUdp; ++i) {
        const int top = kUdpFirstRowTop + static_cast<int>(i) * kUdpRowStep;
        // The starting text of the port boxes of this row on both pages: 96 for row 0, 97 for row
        // 1.
        const QString port = QString::number(96 + i);
        TexteUDPLibelleCible[i] = textBox(sendPage, u"TexteUDPLibelleCible(%1)"_s.arg(i),
                                          kUdpTargetLabel.left, top, kUdpTargetLabel.width);
        TexteUDPIPCible[i] = textBox(sendPage, u"TexteUDPIPCible(%1)"_s.arg(i), kUdpTargetIP.left,
                                     top, kUdpTargetIP.width);
        TexteUDPPortCible[i] = textBox(sendPage, u"TexteUDPPortCible(%1)"_s.arg(i),
                                       kUdpTargetPort.left, top, kUdpTargetPort.width);
        TexteUDPPortCible[i]->setText(port);
        TexteUDPSend[i] = textBox(sendPage, u"TexteUDPSend(%1)"_s.arg(i), kUdpTargetSend.left, top,
                                  kUdpTargetSend.width);
        BtnUDPSend[i] = button(sendPage, u"BtnUDPSend(%1)"_s.arg(i), u"Envoyer"_s,
                               kUdpTargetButton.left, top, kUdpTargetButton.width);
        // The sending rows have no behaviour.
        for (QWidget* w : std::initializer_list<QWidget*>{TexteUDPLibelleCible[i],
                                                          TexteUDPIPCible[i], TexteUDPPortCible[i],
                                                          TexteUDPSend[i], BtnUDPSend[i]}) {
            // A disabled button emits no click from the user, which is why connectHandlers() has
            // no connection for BtnUDPSend.
            w->setEnabled(false);
        }

        CheckUDPInActif[i] = checkBox(receivePage, u"CheckUDPInActif(%1)"_s.arg(i), u"Activer"_s,
                                      kUdpActive.left, top, kUdpActive.width);
        TexteUDPLibelleSource[i] = textBox(receivePage, u"TexteUDPLibelleSource(%1)"_s.arg(i),
                                           kUdpSourceLabel.left, top, kUdpSourceLabel.width);
        TexteUDPIPSource[i] = textBox(receivePage, u"TexteUDPIPSource(%1)"_s.arg(i),
                                      kUdpSourceIP.left, top, kUdpSourceIP.width);
        TexteUDPPortSource[i] = textBox(receivePage, u"TexteUDPPortSource(%1)"_s.arg(i),
                                        kUdpSourcePort.left, top, kUdpSourcePort.width);
        TexteUDPPortSource[i]->setText(port);
        TexteUDPDonneeRecues[i] = textBox(receivePage, u"TexteUDPDonneeRecues(%1)"_s.arg(i),
                                          kUdpSourceReceived.left, top, kUdpSourceReceived.width);
        lockGrey(TexteUDPDonneeRecues[i]);
    }
    // Placed 120 below the space of the last row, computed from kNbUdp so that it follows when the
    // number of listeners changes.
    CommandTest = button(receivePage, u"CommandTest"_s, u"Test"_s, 120,
                         kUdpFirstRowTop + kNbUdp * kUdpRowStep + 120, kButtonWidth, kButtonHeight);
    CommandTest->setVisible(false);
}

void FrmSetup::buildPageConvert(QWidget* page) {
    label(page, u"Format"_s, 240, 480, 1200);
    ComboPodcastSonFormat = comboBox(page, u"ComboPodcastSonFormat"_s, 1560, 480, 1500);
    CheckConvertMono = checkBox(page, u"CheckConvertMono"_s, u"Mono"_s, 3240, 480, 1200);
    label(page, u"Fréquence"_s, 240, 900, 1200);
    ComboPodCastSonFrequence = comboBox(page, u"ComboPodCastSonFrequence"_s, 1560, 900, 1500);
    label(page, u"BitRate"_s, 240, 1320, 1200);
    ComboPodCastSonBitRate = comboBox(page, u"ComboPodCastSonBitRate"_s, 1560, 1320, 1500);
    LabelConvertVersion[0] =
        label(page, u"Version du moteur de conversion:"_s, 240, kConvertVersionTop, 3300);
    // label() leaves the object name empty, so the labels held in LabelConvertVersion get theirs
    // here, in the same indexed form as the other control arrays.
    LabelConvertVersion[0]->setObjectName(u"LabelConvertVersion(0)"_s);
    LabelConvertVersion[1] = label(page, u"9"_s, 3600, kConvertVersionTop, 2400);
    LabelConvertVersion[1]->setObjectName(u"LabelConvertVersion(1)"_s);

    SftTabsConvert = tabControl(page, u"SftTabsConvert"_s, kSftTabsConvert,
                                {u"Cut début et fin"_s, u"Normalisation"_s});
    ShapeFond[2] = background(SftTabsConvert, 2);
    QWidget* cut = SftTabsConvert->page(0);
    QWidget* normalizePage = SftTabsConvert->page(1);

    CheckEffectActif[0] = checkBox(cut, u"CheckEffectActif(0)"_s, u"Actif"_s, 240, 480, 1200);
    CheckEffetCutDebut = checkBox(cut, u"CheckEffetCutDebut"_s,
                                  u"Couper le silence au début du fichier"_s, 240, 840, 6000);
    CheckEffetCutFin = checkBox(cut, u"CheckEffetCutFin"_s,
                                u"Couper le silence à la fin du fichier"_s, 240, 1200, 6000);
    label(cut, u"Seuil de déclenchement"_s, 240, 1620, 2400);
    // The numbering does not follow the order on the page: index 1 is the trigger threshold in ms,
    // index 0 the level in dB beside the second radio button further down.
    TexteEffetCutSeuil[1] = textBox(cut, u"TexteEffetCutSeuil(1)"_s, 2700, 1620, 900);
    label(cut, u"ms"_s, 3660, 1620, 400);
    label(cut, u"Un silence correspond à:"_s, 240, 2040, 3000);
    OptionEffetTrim[0] =
        named(new QRadioButton(u"Silence digital"_s, cut), u"OptionEffetTrim(0)"_s);
    place(OptionEffetTrim[0], 480, 2400, 3000);
    // Radio buttons with the same parent exclude each other, so checking this one is enough to set
    // the pair. It happens before connectHandlers() listens to toggled, so it does not count as a
    // change by the user.
    OptionEffetTrim[0]->setChecked(true);
    OptionEffetTrim[1] =
        named(new QRadioButton(u"Toute valeur en dessous de"_s, cut), u"OptionEffetTrim(1)"_s);
    place(OptionEffetTrim[1], 480, 2760, 3000);
    TexteEffetCutSeuil[0] = textBox(cut, u"TexteEffetCutSeuil(0)"_s, 3540, 2760, 900);
    label(cut, u"dB"_s, 4500, 2760, 400);

    CheckEffectActif[1] =
        checkBox(normalizePage, u"CheckEffectActif(1)"_s, u"Actif"_s, 240, 480, 1200);
    const QString normalizeCaptions[] = {
        u"Recherche de la valeur maximum et cette valeur est remontée à la valeur désirée (en dB)"_s,
        u"Calcule le volume moyen et ce calcul est remonté à la valeur désirée (en dB)"_s,
        u"Analyse et correction différenciée sur tout le fichier (remonte les parties calmes comme un loudness)"_s,
        u"Amplification fixe de -12 dB à + 12 dB"_s,
    };
    // The tops are uneven because the first slider and its label, at 1950 and 1980, stand between
    // the third and fourth choices. The second slider, at 2760, comes below the fourth.
    const int normalizeOptionTops[] = {840, 1200, 1560, 2400};
    // These buttons form one exclusive group through their parent, normalizePage, separate from
    // the OptionEffetTrim pair on the other page. None is checked here.
    for (std::size_t i = 0; i < OptionEffetNormalise.size(); ++i) {
        OptionEffetNormalise[i] = named(new QRadioButton(normalizeCaptions[i], normalizePage),
                                        u"OptionEffetNormalise"_s, i);
        place(OptionEffetNormalise[i], 240, normalizeOptionTops[i], 11400);
    }
    label(normalizePage, u"Valeur désirée (en dB)"_s, 480, 1980, 2400);
    // Slider 0 sets the desired value, from -40 to 0 dB, and slider 1 the fixed amplification,
    // from -12 to 12 dB as its caption says. A QSlider starts at 0, which lies within both ranges,
    // so setRange() does not move it.
    const std::pair<int, int> ranges[] = {{-40, 0}, {-12, 12}};
    const int sliderTops[] = {1950, 2760};
    for (std::size_t i = 0; i < SliderEffetNormalisation.size(); ++i) {
        SliderEffetNormalisation[i] =
            named(new QSlider(Qt::Horizontal, normalizePage), u"SliderEffetNormalisation"_s, i);
        SliderEffetNormalisation[i]->setRange(ranges[i].first, ranges[i].second);
        place(SliderEffetNormalisation[i], 3000, sliderTops[i], 4000, 375);
    }
    label(normalizePage, u"Amplification maximale"_s, 240, 3240, 2400);
    TexteEffetNormalisationMax =
        textBox(normalizePage, u"TexteEffetNormalisationMax"_s, 2700, 3240, 900);
    label(normalizePage, u"dB"_s, 3660, 3240, 400);
}

void FrmSetup::buildPageFtp(QWidget* page) {
    // The last three columns, without a heading, are not listed: utf16Text() is given only columns
    // that have a text.
    for (const Column& c : {kFtpServer, kFtpPort, kFtpUser, kFtpPW, kFtpCnx, kFtpFolder}) {
        label(page, utf16Text(c.heading), c.left, kFtpHeadingTop - 30, c.width, true);
    }
    // One account per row. The index i is also what the "..." and "Emission" buttons pass to their
    // handlers, so controls with the same index must stay on the same row.
    for (std::size_t i = 0; i < kNbFtp; ++i) {
        const int top = kFtpFirstRowTop + static_cast<int>(i) * kFtpRowStep;
        TexteFTPServeur[i] =
            textBox(page, u"TexteFTPServeur(%1)"_s.arg(i), kFtpServer.left, top, kFtpServer.width);
        TexteFTPNoPort[i] =
            textBox(page, u"TexteFTPNoPort(%1)"_s.arg(i), kFtpPort.left, top, kFtpPort.width);
        TexteFTPNoPort[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        TexteFTPUser[i] =
            textBox(page, u"TexteFTPUser(%1)"_s.arg(i), kFtpUser.left, top, kFtpUser.width);
        TexteFTPPW[i] = textBox(page, u"TexteFTPPW(%1)"_s.arg(i), kFtpPW.left, top, kFtpPW.width);
        TexteFTPPW[i]->setPasswordMask(true);
        ComboFTPCnx[i] =
            comboBox(page, u"ComboFTPCnx(%1)"_s.arg(i), kFtpCnx.left, top, kFtpCnx.width);
        // The order of the two items fixes their positions in the list: 0 for active, 1 for
        // passive. Swapping them would change the meaning of any stored position.
        ComboFTPCnx[i]->AddItem(u"Active"_s);
        ComboFTPCnx[i]->AddItem(u"Passive"_s);
        TexteFTPDossier[i] =
            textBox(page, u"TexteFTPDossier(%1)"_s.arg(i), kFtpFolder.left, top, kFtpFolder.width);
        CheckFTPRetry[i] = checkBox(page, u"CheckFTPRetry(%1)"_s.arg(i), u"Retry"_s, kFtpRetry.left,
                                    top, kFtpRetry.width);
        CheckFTPRetry[i]->setToolTip(u"Retenter en cas d'échec de la connexion"_s);
        CommandFTPTester[i] = button(page, u"CommandFTPTester(%1)"_s.arg(i), u"..."_s,
                                     kFtpTester.left, top, kFtpTester.width);
        CommandFTPTester[i]->setToolTip(u"Créer / Vérifier la connexion"_s);
        CommandFTPTrfEmission[i] =
            button(page, u"CommandFTPTrfEmission(%1)"_s.arg(i), u"Emission"_s, kFtpTrfEmission.left,
                   top, kFtpTrfEmission.width);
        CommandFTPTrfEmission[i]->setToolTip(u"Transférer sur l'émission en cours"_s);
    }
}

void FrmSetup::buildPageLog(QWidget* page) {
    // Unlike the other pages, this one is arranged by Qt layouts instead of positions in twips.
    // Giving the page to the constructor installs the layout on it, so the list takes the space
    // that the check boxes leave.
    auto* layout = new QVBoxLayout(page);
    ListeLog = named(new QListWidget(page), u"ListeLog"_s);
    // Lets the view measure one item and use its size for the others, which keeps a long log quick
    // to show. It requires that the lines have the same height.
    ListeLog->setUniformItemSizes(true);
    layout->addWidget(ListeLog);
    auto* checks = new QHBoxLayout();
    // The stretch comes first and takes the spare width, which pushes the two check boxes to the
    // right.
    checks->addStretch();
    CheckLogDebug = named(new CheckBox(u"Mode Debug"_s, page), u"CheckLogDebug"_s);
    CheckDebugEcran = named(new CheckBox(u"Mode Debug Ecran"_s, page), u"CheckDebugEcran"_s);
    // The log sets it; the user does not.
    CheckDebugEcran->setEnabled(false);
    checks->addWidget(CheckLogDebug);
    checks->addWidget(CheckDebugEcran);
    // The inner layout was created without a parent; adding it here hands its ownership to the
    // page's layout.
    layout->addLayout(checks);
}

// Needs the controls from buildControls(), whose pointers it uses mostly without a null test. Most
// edits lead to one of three flags through the small functions below; the remaining controls have
// handlers of their own. Calling it twice would connect the handlers twice.
void FrmSetup::connectHandlers() {
    using Lib_Public::PbBSetupChargement;
    // The three functions share one rule: while PbBSetupChargement is set, a change comes from
    // filling the window and is ignored. Otherwise they raise their flag and never lower it. They
    // capture nothing because the flags are global, so they can be copied freely into the
    // connections.
    const auto general = [] {
        if (!Lib_Public::PbBSetupChargement) {
            Lib_Public::PbBSetupModifGeneral = true;
        }
    };
    const auto internet = [] {
        if (!Lib_Public::PbBSetupChargement) {
            Lib_Public::PbBSetupModifInternet = true;
        }
    };
    const auto convert = [] {
        if (!Lib_Public::PbBSetupChargement) {
            Lib_Public::PbBSetupModifConvert = true;
        }
    };

    for (TextBox* t : {TexteNomRadio, TexteProprietaireRadio, TexteDefaultWebSite, TexteDossier[0],
                       TexteDossier[1], TexteRebootTemporisation, TextUploadFormatSon,
                       TextArticleDossierSons, TexteEmissionWebMaster, TexteEmissionCopyRight,
                       TexteEmissionEditeur, TexteEmissionCategorie, TexteEmissionDomaine,
                       TexteEmissionJournaliste, TexteEmissionFormatSon}) {
        connect(t, &TextBox::Change, this, general);
    }
    // Braces with two iterators still choose the range constructor, since an iterator of this
    // array cannot be an element of type CheckBox*.
    std::vector<CheckBox*> generalChecks{CheckRadioEnvoi.begin(), CheckRadioEnvoi.end()};
    generalChecks.insert(generalChecks.end(), CheckArticleRecupDataTK.begin(),
                         CheckArticleRecupDataTK.end());
    generalChecks.push_back(CheckEmissionNePublierQueLeSon);
    // This check box sits on page "Convert" but raises the general flag, as do that page's three
    // combo boxes below. The convert flag is raised by the effects' controls.
    generalChecks.push_back(CheckConvertMono);
    for (CheckBox* c : generalChecks) {
        connect(c, &CheckBox::Click, this, general);
    }
    for (ComboBox* c : {ComboEmissionLangue, ComboEmissionEncodage, ComboArticleType,
                        ComboPodcastSonFormat, ComboPodCastSonFrequence, ComboPodCastSonBitRate}) {
        connect(c, &ComboBox::Click, this, general);
    }
    connect(CheckReboot, &CheckBox::Click, this, [this] { CheckReboot_Click(); });
    for (std::size_t i = 0; i < kNbSorties; ++i) {
        // The lambdas run long after the loop has ended, so they capture this per-row copy by
        // value. Capturing the loop variable by reference would leave them with a dangling one.
        const auto index = static_cast<int16_t>(i);
        connect(ComboPeripherique[i], &ComboBox::Click, this,
                [this, index] { ComboPeripherique_Click(index); });
        // actionTriggered follows the user's actions on the slider, not a setValue() from the
        // program. Qt emits it before value() is updated, so the new position is found in
        // sliderPosition() at that moment.
        connect(SliderAnalogLevelOut[i], &QSlider::actionTriggered, this,
                [this, index](int) { SliderAnalogLevelOut_Scroll(index); });
    }
    for (std::size_t i = 0; i < kNbUdp; ++i) {
        const auto index = static_cast<int16_t>(i);
        connect(CheckUDPInActif[i], &CheckBox::Click, this,
                [this, index] { CheckUDPInActif_Click(index); });
        connect(TexteUDPLibelleSource[i], &TextBox::Change, this,
                [this, index] { TexteUDPLibelleSource_Change(index); });
        connect(LabelDataArrivalUDP[i], &HiddenLabel::Change, this,
                [this, index] { labelDataArrivalChanged(index); });
        // An address typed after the start-up's replacement is saved as typed.
        connect(TexteUDPIPSource[i], &TextBox::Change, this,
                [this, i] { m_replacedAddresses[i].reset(); });
    }
    for (std::size_t i = 0; i < kNbFtp; ++i) {
        const auto index = static_cast<int16_t>(i);
        // Any of these five texts, the connection mode or the retry box raises the same flag,
        // which does not record the row that changed.
        for (TextBox* t : {TexteFTPServeur[i], TexteFTPNoPort[i], TexteFTPUser[i], TexteFTPPW[i],
                           TexteFTPDossier[i]}) {
            connect(t, &TextBox::Change, this, internet);
        }
        connect(ComboFTPCnx[i], &ComboBox::Click, this, internet);
        connect(CheckFTPRetry[i], &CheckBox::Click, this, internet);
        connect(CommandFTPTester[i], &QPushButton::clicked, this,
                [this, index] { CommandFTPTester_Click(index); });
        connect(CommandFTPTrfEmission[i], &QPushButton::clicked, this,
                [this, index] { CommandFTPTrfEmission_Click(index); });
    }
    for (CheckBox* c :
         {CheckEffectActif[0], CheckEffectActif[1], CheckEffetCutDebut, CheckEffetCutFin}) {
        connect(c, &CheckBox::Click, this, convert);
    }
    std::vector<QRadioButton*> options{OptionEffetTrim.begin(), OptionEffetTrim.end()};
    options.insert(options.end(), OptionEffetNormalise.begin(), OptionEffetNormalise.end());
    for (QRadioButton* o : options) {
        // Choosing another radio button emits toggled twice, once for the button switched off and
        // once for the one switched on. Only the second is taken as the change.
        connect(o, &QRadioButton::toggled, this, [convert](bool on) {
            if (on) {
                convert();
            }
        });
    }
    for (TextBox* t : {TexteEffetCutSeuil[0], TexteEffetCutSeuil[1], TexteEffetNormalisationMax}) {
        connect(t, &TextBox::Change, this, convert);
    }
    for (QSlider* s : SliderEffetNormalisation) {
        // valueChanged is also emitted when the program moves the slider, so it is the loading
        // test inside convert that keeps the initial values from counting as changes.
        connect(s, &QSlider::valueChanged, this, convert);
    }

    for (std::size_t i = 0; i < CommandEmission.size(); ++i) {
        // Needed because the array has gaps: with 0, 1, 12 and 13 filled, the entries between them
        // have no button to connect.
        if (CommandEmission[i] != nullptr) {
            const auto index = static_cast<int16_t>(i);
            connect(CommandEmission[i], &QPushButton::clicked, this,
                    [this, index] { CommandEmission_Click(index); });
        }
    }
    for (std::size_t i = 0; i < CommandDossier.size(); ++i) {
        const auto index = static_cast<int16_t>(i);
        connect(CommandDossier[i], &QPushButton::clicked, this,
                [this, index] { CommandDossier_Click(index); });
    }
    connect(CommandArticleDossierSon, &QPushButton::clicked, this,
            [this] { CommandArticleDossierSon_Click(); });
    connect(CommandTest, &QPushButton::clicked, this, [this] { CommandTest_Click(); });
    connect(CommandSave, &QPushButton::clicked, this, [this] { CommandSave_Click(); });
    connect(CommandFermer, &QPushButton::clicked, this, [this] { CommandFermer_Click(); });

    // refreshLogView() is called right after the page's own handler, so the log is up to date as
    // soon as the user switches, without waiting up to 1000 ms for the next tick of the timer.
    connect(SftTabsOptions, &SftTabs::switched, this, [this] {
        SftTabsOptions_Switched();
        refreshLogView();
    });
    connect(SftTabsGeneral, &SftTabs::switched, this, [this] { SftTabsGeneral_Switched(); });
    connect(SftTabsPeripheriques, &SftTabs::switched, this,
            [this] { SftTabsPeripheriques_Switched(); });
    connect(SftTabsConvert, &SftTabs::switched, this, [this] { SftTabsConvert_Switched(); });

    connect(m_logTimer, &QTimer::timeout, this, [this] { refreshLogView(); });
    common::HiddenCheckBox& screenDebug = common::logControls().CheckDebugEcran;
    // The present state is copied before connecting, because the signal reports later changes
    // only. The log's bool becomes the 1 or 0 that CheckBox takes.
    CheckDebugEcran->setValue(screenDebug.value() ? 1 : 0);
    // CheckDebugEcran is given as the receiver, so Qt drops the connection when that check box is
    // destroyed. The log's control is not created by this window and could otherwise call into a
    // window that is gone.
    connect(&screenDebug, &common::HiddenCheckBox::clicked, CheckDebugEcran,
            [this](bool value) { CheckDebugEcran->setValue(value ? 1 : 0); });
}

/*
 * Lets the user pick one track from the titles of a base, listed by category, and hands its title
 * and code back in the dialog's own fields. Choosing a nature fills two parallel category lists,
 * labels and codes; the category then drives a key range scan that fills the grid. A click keeps
 * the row's number, and closing turns it into PbIUserResponse: 1 with a track, 2 without. Loading
 * must come before InitMorceau, which selects in the lists that Form_Load fills. Closing only
 * hides the dialog, and that hiding ends the wait of showModal.
 */
#include "records/frm_select_data.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "common/errors.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_texte.h"
#include "common/twips.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_erreurs.h"
#include "database/record_files.h"
#include "look/lib_look.h"
#include "mainwindow/entry_probe.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "platform/win/session_end.h"
#include "records/grid_cells.h"
#include "records/track_list.h"

using namespace Qt::StringLiterals;

namespace {

using common::twips::toPixels;
using platform::controls::FpSpread;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

// Design of the window, in twips.
constexpr int kClientWidth = 12090;
// An inch is 1440 twips, so at 96 dots per inch 15 twips make a pixel: 12090 by 7980 is 806 by
// 532.
constexpr int kClientHeight = 7980;
constexpr QRect kFpSpreadSelection{0, 0, 12075, 7395};
constexpr QRect kComboNature{60, 7500, 1455, 315};
constexpr QRect kComboCategorie0{1560, 7500, 3195, 315};
// Lies over the right end of the label list (3420 + 1335 and 1560 + 3195 both end at 4755), which
// does no harm because this list is created hidden.
constexpr QRect kComboCategorie1{3420, 7500, 1335, 315};
constexpr QRect kCommandAfficherMorceau{4800, 7500, 855, 315};
constexpr QPoint kLabel{5820, 7560};
constexpr QRect kTexteRecherche{7740, 7500, 1095, 285};
constexpr QRect kCommandFermer1{9660, 7500, 1155, 375};
constexpr QRect kCommandFermer0{10920, 7500, 1095, 375};
constexpr int kTimerSelectDataMs = 10;

// The records of this file are read into PbTBtrBuf021, those of the titles file into PbTBtrBuf022:
// a file number and its buffer must be changed together.
constexpr int16_t kCategoriesFile = 21;
using Lib_Data_BTRieve::kTitlesFile;
constexpr int16_t kCategoryLabelKey = 1;
constexpr int16_t kTitleCodeKey = 0;
constexpr int16_t kTitleCategoryKey = 4;
using Lib_Data_BTRieve::kProgramStation;
// A shorter track code is filled up to this length before the key read: "AB12" is looked up as
// "AB12" and four blanks.
constexpr int kTitleCodeLength = 8;
constexpr int kCategoryCodeLength = 5;

const QColor kGridBackground{255, 204, 128};

// The natures in the order of the nature list.
constexpr std::array<const char16_t*, 5> kNatures{u"Musique", u"Jingle", u"Liner", u"Rubrique",
                                                  u"Information"};

QString mainCaption() {
    QWidget* main = common::mainWindow();
    return main != nullptr ? main->windowTitle() : QString();
}

// The hook lives in a function so that it is built at its first use. While it is empty, showModal
// really waits for the user.
FrmSelectData::ShownHook& shownHook() {
    static FrmSelectData::ShownHook hook;
    return hook;
}

} // namespace

// Builds the controls at their design places and connects their events.
FrmSelectData::FrmSelectData()
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
    setObjectName(u"FrmSelectData"_s);
    setWindowTitle(u"Sélection d'un titre"_s);
    setFixedSize(toPixels(kClientWidth), toPixels(kClientHeight));
    setModal(true);

    fpSpreadSelection = new FpSpread(this);
    fpSpreadSelection->setObjectName(u"fpSpreadSelection"_s);
    fpSpreadSelection->setGeometry(toPixels(kFpSpreadSelection));
    QFont police(u"MS Sans Serif"_s);
    police.setPointSizeF(8.25);
    fpSpreadSelection->setFont(police);

    ComboNature = new platform::controls::ComboBox(this);
    ComboNature->setObjectName(u"ComboNature"_s);
    ComboNature->setGeometry(toPixels(kComboNature));
    ComboCategorie[1] = new platform::controls::ComboBox(this);
    ComboCategorie[1]->setObjectName(u"ComboCategorie_1"_s);
    // Holds the category codes at the same indexes as the labels of list 0. It is hidden because
    // only the code reads it: the index chosen in list 0 is looked up here.
    ComboCategorie[1]->setGeometry(toPixels(kComboCategorie1));
    ComboCategorie[1]->setVisible(false);
    ComboCategorie[0] = new platform::controls::ComboBox(this);
    ComboCategorie[0]->setObjectName(u"ComboCategorie_0"_s);
    ComboCategorie[0]->setGeometry(toPixels(kComboCategorie0));
    CommandAfficherMorceau = new QPushButton(u"Afficher"_s, this);
    CommandAfficherMorceau->setObjectName(u"CommandAfficherMorceau"_s);
    CommandAfficherMorceau->setGeometry(toPixels(kCommandAfficherMorceau));
    // In a QDialog a push button that takes the focus would otherwise become the default one, and
    // Enter would press it instead of "Valider".
    CommandAfficherMorceau->setAutoDefault(false);
    Label = new QLabel(u"Recherche dans la liste"_s, this);
    Label->setObjectName(u"Label"_s);
    Label->move(toPixels(kLabel));
    Label->adjustSize();
    Label->setAttribute(Qt::WA_TranslucentBackground);
    TexteRecherche = new platform::controls::TextBox(this);
    TexteRecherche->setObjectName(u"TexteRecherche"_s);
    TexteRecherche->setGeometry(toPixels(kTexteRecherche));
    CommandFermer[1] = new QPushButton(u"Abandonner"_s, this);
    CommandFermer[1]->setObjectName(u"CommandFermer_1"_s);
    CommandFermer[1]->setGeometry(toPixels(kCommandFermer1));
    CommandFermer[1]->setAutoDefault(false);
    CommandFermer[0] = new QPushButton(u"Valider"_s, this);
    CommandFermer[0]->setObjectName(u"CommandFermer_0"_s);
    CommandFermer[0]->setGeometry(toPixels(kCommandFermer0));
    CommandFermer[0]->setDefault(true);
    TimerSelectData = new QTimer(this);
    TimerSelectData->setObjectName(u"TimerSelectData"_s);
    TimerSelectData->setInterval(kTimerSelectDataMs);

    // Setting the index from code counts on this connection too: Form_Load and InitMorceau choose
    // a nature and expect the category lists to be refilled.
    connect(ComboNature, &platform::controls::ComboBox::Click, this,
            &FrmSelectData::ComboNature_Change);
    connect(CommandAfficherMorceau, &QPushButton::clicked, this,
            &FrmSelectData::CommandAfficherMorceau_Click);
    connect(TexteRecherche, &platform::controls::TextBox::Change, this,
            &FrmSelectData::TexteRecherche_Change);
    connect(fpSpreadSelection, &FpSpread::clicked, this, &FrmSelectData::fpSpreadSelection_Click);
    connect(fpSpreadSelection, &FpSpread::doubleClicked, this,
            &FrmSelectData::fpSpreadSelection_DblClick);
    // Button 0 validates and button 1 abandons. The index is captured by value, since the loop
    // variable is gone when a click comes.
    for (int16_t i = 0; i < 2; ++i) {
        connect(CommandFermer[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { CommandFermer_Click(i); });
    }
    connect(TimerSelectData, &QTimer::timeout, this, &FrmSelectData::TimerSelectData_Timer);
}

int FrmSelectData::namedNature(const QString& code) {
    return records::namedNature(code);
}

// Replaces the wait of showModal by a call to the hook; an empty hook brings the wait back.
void FrmSelectData::setShownHookForTests(ShownHook hook) {
    shownHook() = std::move(hook);
}

void FrmSelectData::Form_Load() {
    program::entryReached(u"FrmSelectData:Form_Load");
    common::ErrorScope scope(u"FrmelectData:Form_Load"_s, -1);
    scope.step([&] { Lib_Look::LookFenetre(this, 1); });
    scope.step([&] { Lib_Public::PositionFeuille(this, QString()); });
    scope.step([&] { InitTableur(); });
    scope.step([&] {
        ComboNature->Clear();
        for (const char16_t* nature : kNatures) {
            ComboNature->AddItem(QString::fromUtf16(nature));
        }
    });
    // Lists the music categories of base 0.
    scope.step([&] { ComboNature->setListIndex(0); });
    // One tick is enough: it puts the focus in the search box. If the dialog is not yet visible by
    // then, showEvent starts the timer again.
    scope.step([&] { TimerSelectData->start(); });
}

void FrmSelectData::InitTableur() {
    common::ErrorScope scope(u"FrmelectData:InitTableur"_s, -1);
    scope.step([&] { fpSpreadSelection->setRedraw(false); });
    scope.step([&] { fpSpreadSelection->setCurrentSheet(1); });
    // Row and column are set to the whole sheet first, as the block that the background and the
    // cell kind below are meant for.
    scope.step([&] {
        fpSpreadSelection->setRow(FpSpread::kAll);
        fpSpreadSelection->setColumn(FpSpread::kAll);
    });
    scope.step([&] { fpSpreadSelection->setBackgroundColor(kGridBackground); });
    scope.step([&] { fpSpreadSelection->setCellKind(FpSpread::CellKind::Text); });
    scope.step([&] { fpSpreadSelection->setRedraw(true); });
}

// Longer than an adapter should be: the scan reports a failed read and goes on, the lists' own
// reaction.
void FrmSelectData::ComboNature_Change() {
    const QString source = u"FrmelectData:ComboNature_Change"_s;
    common::ErrorScope scope(source, -1);
    // The index in the list is the nature's number, in the order of kNatures: with "Liner" chosen
    // it is 2, and only categories whose code gives nature 2 are listed.
    const int nature = ComboNature->ListIndex();
    // Both lists are emptied together and filled in the same branch below, so that one index names
    // the same category in each.
    scope.step([&] {
        ComboCategorie[0]->Clear();
        ComboCategorie[1]->Clear();
    });
    scope.step([&] {
        Lib_Data_BTRieve::KeyRangeScan scan{
            .noZone = PvINoBase,
            .fileNo = kCategoriesFile,
            .keyNo = kCategoryLabelKey,
            .noStation = kProgramStation,
            .source = source,
            .range = Lib_Data_BTRieve::prefixRange(u"CATEG"_s, 10),
        };
        // A reference to the shared record buffer, which the next read overwrites: the callback
        // has to copy the texts it needs before it returns.
        const auto& buf = Lib_Data_BTRieve::PbTBtrBuf021;
        Lib_Data_BTRieve::scanKeyRange(scan, [&](int16_t status, const QString& key) {
            if (status != st::Success) {
                // Reported, and the scan goes on; the buffer still holds the category read
                // before, which is listed already.
                bool withoutHistory = false;
                bool information = false;
                Lib_Data_BTRieve::ErreurBTrieve(PvINoBase, kCategoriesFile, key, source,
                                                withoutHistory, information);
                return Lib_Data_BTRieve::ScanStep::Next;
            }
            const QString code = buf.text(Lib_Data_BTRieve::TBtrBuf021::Code);
            if (records::categoryNature(code) == nature) {
                ComboCategorie[0]->AddItem(
                    records::textWithoutEndBlanks(buf, Lib_Data_BTRieve::TBtrBuf021::Libelle)
                        .trimmed());
                ComboCategorie[1]->AddItem(code);
            }
            return Lib_Data_BTRieve::ScanStep::Next;
        });
    });
}

// Shows or hides the category choice as a whole. The list of codes is left out on purpose of the
// three, since it must stay hidden.
void FrmSelectData::AfficherComboMorceau(bool visible) {
    common::ErrorScope scope(u"FrmelectData:AfficherComboMorceau"_s, -1);
    scope.step([&] {
        ComboNature->setVisible(visible);
        ComboCategorie[0]->setVisible(visible);
        CommandAfficherMorceau->setVisible(visible);
    });
}

// Longer than an adapter should be: the category listed comes from the arguments, the track's
// record or the list, in that order, and decides the nature shown.
void FrmSelectData::InitMorceau(const QString& IdMorceau, const QString& CodeCategorie,
                                int16_t NoBase) {
    common::ErrorScope scope(u"FrmelectData:InitMorceau"_s, -1);
    AfficherComboMorceau(true);
    setWindowTitle(u"Liste des titres"_s);
    // Set before anything is read: the category lists, the track's record and the title scan all
    // use this base.
    PvINoBase = NoBase;

    QString code;
    scope.step([&] {
        if (!CodeCategorie.trimmed().isEmpty()) {
            code = CodeCategorie;
        } else if (!IdMorceau.trimmed().isEmpty()) {
            // A code shorter than the key is padded with blanks, as track codes are stored.
            QString key = IdMorceau.leftJustified(kTitleCodeLength, u' ');
            Lib_Data_BTRieve::BTRieve(PvINoBase, op::GetGreaterOrEqual, key, kTitleCodeKey,
                                      kTitlesFile, kProgramStation, u"FrmelectData:InitMorceau"_s);
            // The status is shared by all database calls, so it is tested right after the read. On
            // failure the code stays empty, and the category selected in the list is used instead.
            if (Lib_Data_BTRieve::PbIBtrStatus == st::Success) {
                code = Lib_Data_BTRieve::PbTBtrBuf022.text(
                    Lib_Data_BTRieve::TBtrBuf022::CodeCategorie);
            }
        } else if (ComboCategorie[0]->ListCount() > 0) {
            // Also reached from the "Afficher" button when no category is chosen: the first one
            // listed is then taken and shown as selected.
            ComboCategorie[0]->setListIndex(0);
            code = ComboCategorie[1]->List(0);
        }
    });

    // Becomes false only when no category is found at all. The returns inside the steps below
    // leave the step, not the method, so the grid is still filled after them.
    bool fillList = true;
    scope.step([&] {
        if (!code.isEmpty()) {
            const int nature = records::categoryNature(code);
            if (nature < 0) {
                // The code belongs to no known nature: the lists stay as they are, but the grid is
                // still filled for that code.
                return;
            }
            // Must come before the search below, because the change of nature refills the lists
            // that it goes through.
            ComboNature->setListIndex(nature);
            // Codes are compared as they stand, blanks included. Without a match the index stays
            // -1: no label is selected, yet the titles of the code are listed.
            int foundIndex = -1;
            for (int i = 0; i < ComboCategorie[1]->ListCount(); ++i) {
                if (ComboCategorie[1]->List(i) == code) {
                    foundIndex = i;
                    break;
                }
            }
            ComboCategorie[0]->setListIndex(foundIndex);
            return;
        }
        const int chosen = ComboCategorie[0]->ListIndex();
        if (chosen >= 0) {
            code = ComboCategorie[1]->List(chosen);
            return;
        }
        fillList = false;
        static_cast<void>(platform::win::MsgBox(u"Vous devez sélectionner une catégorie"_s,
                                                platform::win::mb::vbInformation, mainCaption(),
                                                this));
    });
    if (fillList) {
        scope.step([&] { fillTitleGrid(IdMorceau, code); });
    }
}

// Longer than an adapter should be: the header, the scan, the sort and the selection are each
// one step over the same list.
void FrmSelectData::fillTitleGrid(const QString& IdMorceau, const QString& CodeCategorie) {
    common::ErrorScope scope(u"FrmelectData:InitMorceau"_s, -1);
    FpSpread* grid = fpSpreadSelection;
    // The scan's key range starts with this text, so the code is first brought to the length it
    // has in the key.
    const QString code = Lib_Public::Calibre(CodeCategorie, u" "_s, kCategoryCodeLength);
    // The row chosen in an earlier list would otherwise stand for whatever track now has its
    // number.
    PvLLigneSelectionnee = 0;

    scope.step([&] { grid->setRedraw(false); });
    // Dropping to zero rows removes the tracks of the earlier list; the scan then adds rows one at
    // a time from row 1.
    scope.step([&] {
        grid->setColumnCount(3);
        grid->setRowCount(0);
    });
    scope.step([&] {
        const std::array<std::pair<QString, double>, 3> headers{
            {{u"Titre"_s, 68}, {u"Version"_s, 18}, {u"IdMorceau"_s, 8}}};
        // Grid columns count from 1 and the array from 0, so column 1 takes headers[0], "Titre".
        // Row 0 is the header row.
        for (int32_t c = 1; c <= 3; ++c) {
            grid->setCellText(c, 0, headers[static_cast<size_t>(c - 1)].first);
            grid->setColumnWidth(c, headers[static_cast<size_t>(c - 1)].second);
        }
    });
    // Start and end are the same category code; pastEnd looks at each key and tells the scan where
    // that category's tracks stop.
    scope.step([&] {
        Lib_Data_BTRieve::KeyRangeScan scan{
            .noZone = PvINoBase,
            .fileNo = kTitlesFile,
            .keyNo = kTitleCategoryKey,
            .noStation = kProgramStation,
            .source = u"FrmelectData:InitMorceau"_s,
            .range = {.start = code, .end = code},
            .pastEnd = [&code](const QString& key) { return records::trackKeyPastEnd(key, code); },
        };
        const auto& buf = Lib_Data_BTRieve::PbTBtrBuf022;
        Lib_Data_BTRieve::scanKeyRange(scan, [&](int16_t status, const QString&) {
            // A record that cannot be read is left out of the list.
            if (status != st::Success) {
                return Lib_Data_BTRieve::ScanStep::Next;
            }
            const records::TrackRow track = records::trackRow(buf);
            const int32_t row = grid->rowCount() + 1;
            grid->setRowCount(row);
            grid->insertRows(row, 1);
            grid->setCellText(1, row, track.title);
            grid->setCellText(2, row, track.version);
            grid->setCellText(3, row, track.code);
            return Lib_Data_BTRieve::ScanStep::Next;
        });
    });
    // Sorting comes before the search for the wanted track, since it moves rows and a number kept
    // earlier would point at another track. The block starts at row 1 to leave the header in
    // place.
    scope.step([&] {
        if (grid->rowCount() > 0) {
            grid->sortRows(1, 1, 3, grid->rowCount(), 1);
        }
    });
    scope.step([&] {
        // Both codes are trimmed because stored ones may carry blanks at the end. The row found is
        // also kept as the choice, so "Valider" without a click gives back the same track.
        const QString wanted = IdMorceau.trimmed();
        if (wanted.isEmpty()) {
            return;
        }
        for (int32_t row = 1; row <= grid->rowCount(); ++row) {
            if (grid->cellText(3, row).trimmed() == wanted) {
                grid->selectBlock(1, row, 3, row);
                PvLLigneSelectionnee = row;
                break;
            }
        }
    });
    scope.step([&] { grid->setRedraw(true); });
}

void FrmSelectData::CommandAfficherMorceau_Click() {
    common::ErrorScope scope(u"FrmelectData:CommandAfficherMorceau_Click"_s, -1);
    QString code;
    scope.step([&] {
        const int chosen = ComboCategorie[0]->ListIndex();
        if (chosen >= 0) {
            code = ComboCategorie[1]->List(chosen);
        }
    });
    // The empty track code means that no row is preselected: the user has to click one in the new
    // list.
    scope.step([&] { InitMorceau(QString(), code, PvINoBase); });
}

// Brings the first title found to the top of the grid without choosing it: PvLLigneSelectionnee
// keeps its value, so "Valider" still returns the row clicked before. An empty search leaves the
// grid where it is.
void FrmSelectData::TexteRecherche_Change() {
    common::ErrorScope scope(u"FrmelectData:TexteRecherche_Change"_s, -1);
    const QString typed = TexteRecherche->Text().trimmed();
    if (typed.isEmpty()) {
        return;
    }
    scope.step([&] {
        const int32_t row = fpSpreadSelection->searchColumn(1, 0, FpSpread::kAll, typed);
        if (row > 0) {
            fpSpreadSelection->setTopRow(row);
        }
    });
}

// Only the number is kept; the texts are read at closing. Row 0, the header, counts as no choice.
void FrmSelectData::fpSpreadSelection_Click(int32_t Col, int32_t Row) {
    Q_UNUSED(Col);
    PvLLigneSelectionnee = Row;
}

void FrmSelectData::fpSpreadSelection_DblClick(int32_t Col, int32_t Row) {
    Q_UNUSED(Col);
    // Set before the closing call, which reads the title and code from this row.
    PvLLigneSelectionnee = Row;
    CommandFermer_Click(0);
}

// Answers 1 with the title (column 1) and code (column 3) of the chosen row, or 2 for "Abandonner"
// or when no row is chosen. With 2 the two texts keep their earlier values, so a caller has to
// look at PbIUserResponse first.
void FrmSelectData::CommandFermer_Click(int16_t Index) {
    common::ErrorScope scope(u"FrmelectData:CommandFermer_Click"_s, -1);
    if (Index == 0) {
        scope.step([&] {
            if (PvLLigneSelectionnee > 0) {
                LibSelectionne = fpSpreadSelection->cellText(1, PvLLigneSelectionnee);
                IdSelectionne = fpSpreadSelection->cellText(3, PvLLigneSelectionnee);
                PbIUserResponse = 1;
            } else {
                PbIUserResponse = 2;
            }
        });
    } else {
        PbIUserResponse = 2;
    }
    // Comes last because hiding ends the wait in showModal, whose caller then reads the answer.
    hide();
}

void FrmSelectData::TimerSelectData_Timer() {
    // A tick on a hidden dialog could not give the focus usefully: the timer stops and leaves a
    // mark for showEvent to start it again.
    if (!isVisible()) {
        TimerSelectData->stop();
        m_focusTimerAsleep = true;
        return;
    }
    TimerSelectData->stop();
    TexteRecherche->setFocus();
}

void FrmSelectData::Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) {
    if (UnloadMode == 0) {
        // The close box abandons; the dialog stays loaded for the next use.
        CommandFermer_Click(1);
        Cancel = 1;
    }
}

void FrmSelectData::Form_Unload() {
    common::ErrorScope scope(u"FrmelectData:Form_Unload"_s, -1);
    TimerSelectData->stop();
    scope.step([&] { Lib_Public::PositionFeuilleSauvegarde(this, QString()); });
}

void FrmSelectData::closeEvent(QCloseEvent* event) {
    // While the program shuts down, a close is its unload of the windows, not the close box.
    int16_t Cancel = 0;
    // Mode 0 stands for the close box, which is turned into an abandon and refused; mode 1, at
    // shutdown, lets the close go through to the unload.
    Form_QueryUnload(Cancel, Lib_Public::PbBFermetureEnCours ? 1 : 0);
    if (Cancel != 0) {
        event->ignore();
        return;
    }
    event->accept();
    // Only the loaded instance is unloaded; another object of this class just closes.
    if (isLoaded() && instance() == this) {
        unload();
    }
}

void FrmSelectData::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_focusTimerAsleep) {
        m_focusTimerAsleep = false;
        TimerSelectData->start();
    }
}

void FrmSelectData::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Sent whatever hid the dialog, so a button, the close box and the session's end all release
    // showModal the same way.
    emit hidden();
}

void FrmSelectData::keyPressEvent(QKeyEvent* event) {
    // Escape does nothing: the dialog has no cancel button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Enter goes this way to QDialog, which presses the default button, "Valider".
    QDialog::keyPressEvent(event);
}

// A modal wait that ends with the dialog's hiding, its destruction or the session's end.
void FrmSelectData::showModal(QWidget* owner) {
    // Nothing is shown once the session is ending; the caller gets the answer of an abandon at
    // once.
    if (platform::win::SessionEnd::ending()) {
        PbIUserResponse = 2;
        return;
    }
    if (owner != nullptr && parentWidget() != owner) {
        // The flags are passed again because setParent without them would turn the dialog into a
        // plain child inside its owner. It also hides the widget, so it comes before show().
        setParent(owner, windowFlags());
    }
    setWindowModality(Qt::ApplicationModal);
    // Becomes null if the dialog is destroyed during the hook or the wait; from then on no member
    // may be touched.
    QPointer<FrmSelectData> self = this;
    show();
    raise();
    activateWindow();

    if (shownHook()) {
        shownHook()(*self);
        // A hook that leaves the dialog open gets an abandon, so the call returns with the dialog
        // hidden, as after a real wait.
        if (!self.isNull() && self->isVisible()) {
            self->CommandFermer_Click(1);
        }
        return;
    }

    QEventLoop loop;
    bool ending = false;
    connect(this, &FrmSelectData::hidden, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The loop is the connection's context, so the connection ends with it: the lambda refers to
    // local variables that do not outlive this call.
    connect(platform::win::SessionEnd::notifier(), &platform::win::SessionEnd::sessionEnding, &loop,
            [&] {
                ending = true;
                loop.quit();
            });
    // The window system can also send a hide event, as when a window is minimized, while
    // isVisible() stays true: the loop then goes back to waiting.
    while (!ending && !self.isNull() && self->isVisible()) {
        // An application asked to quit runs no more event loops: the program is ending.
        if (loop.exec() < 0) {
            ending = true;
        }
    }
    if (ending && !self.isNull()) {
        // The program ends: the dialog closes without a choice.
        self->PbIUserResponse = 2;
        self->hide();
    }
}

// The save of a show or episode page: page to grid row, grid row to record, record to the
// database, then the show's image record.
#include <QDateTime>
#include <QRadioButton>
#include <optional>

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_erreurs.h"
#include "database/lib_data_codes.h"
#include "database/record_files.h"
#include "look/slider.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/carte_detail.h"
#include "records/episode_order.h"
#include "records/follow_saved_show.h"
#include "records/frm_detail_donnees.h"
#include "records/lignes_grille.h"
#include "records/page_controls.h"
#include "records/page_values.h"
#include "records/record_from_row.h"
#include "records/record_identity.h"

using namespace Qt::StringLiterals;
using platform::controls::FpSpread;
using records::ControlKind;
using records::Conversion;
using records::PageMapLine;
using records::RowRecord;
namespace db = Lib_Data_BTRieve;
namespace mb = platform::win::mb;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

namespace {

const QString kMenuSave = u"FrmDetailDonnees:MenuSave"_s;
const QString kTransferScope = u"FrmDetailDonnees:TransfertGrid2File"_s;
const QString kOrderScope = u"FrmDetailDonnees:DetermineNoOrdreArticle"_s;

using db::kCodeLength;
using db::kEpisodesFile;
using db::kShowsFile;
// Codes tried for a new record whose code another station takes at the same moment.
constexpr int kNewCodeAttempts = 10;

using A = db::TBtrBuf044;

// The cell a page control gives, or nothing when the line writes no cell.
std::optional<QString> cellOfControl(Frm_Main& main, int16_t page, const PageMapLine& line) {
    QWidget* control = records::controlOf(main, page, line);
    switch (line.control) {
    case ControlKind::Text:
        if (line.conversion == Conversion::DateGmt) {
            return std::nullopt;
        }
        return static_cast<platform::controls::TextBox*>(control)->Text();
    case ControlKind::RichText:
        return static_cast<platform::controls::RichTextBox*>(control)->Text();
    case ControlKind::CheckBox:
        return records::cellOfCheckValue(
            static_cast<platform::controls::CheckBox*>(control)->Value());
    case ControlKind::List:
        return QString::number(static_cast<platform::controls::ComboBox*>(control)->ListIndex());
    case ControlKind::Date:
        return records::dayCellOf(static_cast<platform::controls::DTPicker*>(control)->Value(),
                                  common::DateVb::now());
    case ControlKind::Time:
        return records::timeCellOf(static_cast<platform::controls::DTPicker*>(control)->Value(),
                                   common::DateVb::now());
    case ControlKind::Option:
        for (size_t k = 0; k < main.OptionEmissionImageTaille.size(); ++k) {
            if (main.OptionEmissionImageTaille[k]->isChecked()) {
                return QString::number(k);
            }
        }
        return std::nullopt;
    case ControlKind::SliderVertical:
    case ControlKind::SliderHorizontal:
        return QString::number(static_cast<Slider*>(control)->Value());
    case ControlKind::NoControl:
        break;
    }
    return std::nullopt;
}

// Copies the page into row `row` of its grid; each cell is one step.
void pageToRow(common::ErrorScope& scope, Frm_Main& main, int16_t page, FpSpread& grid,
               int32_t row) {
    for (const PageMapLine& l : records::pageMap(page)) {
        if (l.order == 0 || l.column == 0) {
            continue;
        }
        if (l.conversion == Conversion::LastPublication) {
            scope.step([&] {
                grid.setCellText(l.column, row, QString());
                grid.setCellText(l.column + 1, row, QString());
                const auto moment = records::lastPublicationCells(
                    static_cast<platform::controls::TextBox*>(records::controlOf(main, page, l))
                        ->Text());
                if (moment) {
                    grid.setCellText(l.column, row, moment->first);
                    grid.setCellText(l.column + 1, row, moment->second);
                }
            });
            continue;
        }
        scope.step([&] {
            if (const auto cell = cellOfControl(main, page, l)) {
                grid.setCellText(l.column, row, *cell);
            }
        });
    }
}

// Where the show of the episode page stands in the file; None when the page names no show.
enum class ShowState : uint8_t { Present, Gone, Unreadable, None };

// The show the episode page names. A failed read is reported. With `hold`, inside a transaction,
// the shows' file is the transaction's from this read to its end, as it is a show delete's from its
// first write: an episode and the delete of its show take that one lock, so the delete either finds
// the episode or is seen done.
ShowState showOfEpisode(Frm_Main& main, int16_t NoZone, int32_t station, bool hold = false) {
    const QString emissionId =
        common::trimBlanks(main.TexteArticle[article::texte::CodeEmission]->Text());
    if (emissionId.isEmpty()) {
        return ShowState::None;
    }
    db::PbSBtrCle = emissionId;
    const auto operation =
        static_cast<int16_t>(hold ? op::GetEqual + op::SingleWaitLock : op::GetEqual);
    db::BTRieve(NoZone, operation, db::PbSBtrCle, 0, kShowsFile, station, kMenuSave);
    const int16_t status = db::PbIBtrStatus;
    if (status == st::KeyNotFound) {
        return ShowState::Gone;
    }
    if (status != st::Success) {
        db::reportUnlessReported(NoZone, kShowsFile, emissionId, kMenuSave);
        return ShowState::Unreadable;
    }
    // A show deleted since the pages were filled may have given its code to a new show, which
    // is not this episode's: only the show the episode page was filled under is. One this
    // station never read is not taken for it either.
    if (!records::sameRecord(records::showsOfEpisodes().value(emissionId),
                             records::identityOfCurrent(0, NoZone, station))) {
        return ShowState::Gone;
    }
    return ShowState::Present;
}

// An episode saved under no show would be listed by no grid: the page must name one first.
void tellNoShow(common::ErrorScope& scope, Frm_Main& main) {
    scope.step([&] {
        static_cast<void>(Lib_Public::Question(u"Vous devez sélectionner une émission"_s, &main,
                                               mb::vbCritical, main.windowTitle()));
    });
}

void tellShowGone(common::ErrorScope& scope, Frm_Main& main) {
    scope.step([&] {
        static_cast<void>(Lib_Public::Question(
            u"L'émission de cet article n'existe plus. L'article n'a pas été enregistré."_s, &main,
            mb::vbExclamation, main.windowTitle()));
    });
}

// A record made again after its deletion whose code another record took meanwhile.
void tellRemadeUnderNewCode(common::ErrorScope& scope, Frm_Main& main, const QString& before,
                            const QString& after) {
    scope.step([&] {
        static_cast<void>(Lib_Public::Question(
            u"Cette fiche a été recréée sous le code %1 : son code %2 a été donné entre-temps à "
            u"une autre fiche."_s.arg(common::trimBlanks(after), common::trimBlanks(before)),
            &main, mb::vbInformation, main.windowTitle()));
    });
}

// An episode deleted, then made again by another station before this one saved it: the save went
// into that record rather than making a second copy.
void tellJoinedMadeAgain(common::ErrorScope& scope, Frm_Main& main, const QString& code) {
    scope.step([&] {
        static_cast<void>(Lib_Public::Question(
            u"Cet article avait été supprimé puis recréé sous le code %1 sur un autre poste : vos "
            u"changements ont été enregistrés dans cet article."_s.arg(common::trimBlanks(code)),
            &main, mb::vbInformation, main.windowTitle()));
    });
}

// Begins, ends or aborts the transaction of a save; a failure is reported (by the call layer for
// an end, which then leaves no transaction open).
bool saveTransaction(int16_t NoZone, int32_t station, int16_t operation) {
    db::BTRieve(NoZone, operation, db::PbSBtrCle, 0, kShowsFile, station, kMenuSave);
    if (db::PbIBtrStatus != st::Success) {
        db::reportUnlessReported(NoZone, kShowsFile, db::PbSBtrCle, kMenuSave);
        return false;
    }
    return true;
}

} // namespace

// Asks whether a record deleted since its page was filled is made again. No: the page and its
// row go, and the page's flag is cleared, as nothing is left to save.
bool FrmDetailDonnees::recreate(Frm_Main& main, int16_t Idx, FpSpread& grid,
                                const QString& CodeId) {
    common::ErrorScope scope(kMenuSave);
    const int32_t answer = scope.step(
        [&] {
            return Lib_Public::Question(u"Cette fiche a été supprimée. La recréer ?"_s, &main,
                                        mb::vbYesNo + mb::vbQuestion, main.windowTitle());
        },
        int32_t{mb::vbNo});
    if (answer == mb::vbYes) {
        return true;
    }
    scope.step([&] { records::removeRowOfCode(grid, CodeId); });
    records::rowIdentities(Idx).remove(common::trimBlanks(CodeId));
    clearPage(Idx);
    return false;
}

// Longer than an adapter should be: each step may end the save, and the page's flag and cells
// change only once the record is written.
bool FrmDetailDonnees::MenuSave(int16_t NoZone, int16_t Idx, QString& CodeId) {
    program::entryReached(u"FrmDetailDonnees:MenuSave");
    if (MenuSaveStub::active()) {
        return MenuSaveStub::call(NoZone, Idx, CodeId);
    }
    if (Idx != 0 && Idx != 1) {
        return false;
    }
    common::ErrorScope scope(kMenuSave);
    Frm_Main& main = *Frm_Main::instance();
    FpSpread& grid = *(Idx == 0 ? main.fpSpreadEmission : main.fpSpreadArticle);
    const int32_t station = scope.step([&] { return db::stationOf(NoZone); }, int32_t{1});
    const bool isNew = common::trimBlanks(CodeId).isEmpty();
    // An episode is written only under a show that exists: a page that names none, or one
    // deleted since the page was filled, would leave it under no show, seen from no grid. Asked
    // here first, so that no other question comes before this answer; the write asks the file
    // again.
    if (Idx == 1) {
        const ShowState show = showOfEpisode(main, NoZone, station);
        if (show != ShowState::Present) {
            if (show == ShowState::None) {
                tellNoShow(scope, main);
            } else if (show == ShowState::Gone) {
                tellShowGone(scope, main);
            }
            return false;
        }
    }
    int32_t row = rowToSave(scope, main, Idx, CodeId);
    if (row == 0) {
        return false;
    }
    // A new record that is not saved leaves no row and no code behind.
    const auto dropNewRow = [&] {
        if (isNew) {
            scope.step([&] { records::removeRow(grid, row); });
        }
    };
    // An episode without an order number goes after the show's last one. A search that failed
    // was reported and ends the save: the write would only fail again on the same file, with a
    // second box for the same cause, and the page keeps no guessed order.
    if (Idx == 1 &&
        common::trimBlanks(main.TexteArticle[article::texte::Ordre]->Text()).isEmpty()) {
        bool found = false;
        scope.step([&] {
            const QString emissionId = Lib_Public::Calibre(
                main.TexteArticle[article::texte::CodeEmission]->Text(), u" "_s, kCodeLength);
            const QString order = DetermineNoOrdreArticle(emissionId, NoZone, station);
            found = db::PbIBtrStatus == st::Success || db::PbIBtrStatus == st::EndOfFile;
            if (found) {
                main.TexteArticle[article::texte::Ordre]->setText(order);
            }
        });
        if (!found) {
            dropNewRow();
            return false;
        }
    }
    pageToRow(scope, main, Idx, grid, row);
    // A show and its image record are written together or not at all; an episode together with
    // the look at its show. Inside a transaction already open they are that transaction's,
    // committed with it.
    const bool ownTransaction = !db::PbBBtrTransaction;
    QString code = CodeId;
    // An episode's show is looked at under the shows' file's lock just before the episode is
    // written (after any question, so that no lock waits on a user): a show deleted meanwhile
    // is seen gone, or its delete waits for this save and takes the episode with it.
    bool showGone = false;
    const auto showStays = [&] {
        if (Idx != 1) {
            return true;
        }
        const ShowState show = showOfEpisode(main, NoZone, station, true);
        showGone = show == ShowState::Gone;
        return show == ShowState::Present;
    };
    RecordWrite written = RecordWrite::Failed;
    records::RecordIdentity writtenIdentity;
    bool saved = false;
    bool remakeAgreed = false;
    // No box waits while the save's transaction holds the files: what fails inside it is said
    // once it has ended (`held` let go). A transaction of the caller's is the caller's to hold
    // reports across.
    std::optional<db::HeldReports> held;
    for (;;) {
        if (ownTransaction) {
            held.emplace();
        }
        if (ownTransaction && !saveTransaction(NoZone, station, op::BeginTransaction)) {
            held.reset();
            dropNewRow();
            return false;
        }
        written = writeRecord(NoZone, station, Idx, row, isNew, code, showStays, remakeAgreed);
        if (written == RecordWrite::Unanswered) {
            // The record is gone from the file. The question waits on the user, and whatever
            // runs meanwhile (a publication request) writes the records: the transaction, which
            // has written nothing yet, ends first, so that no file stays held while the user
            // reads and nothing written meanwhile goes with this save's answer. A transaction
            // of the caller's is the caller's to end.
            if (ownTransaction) {
                static_cast<void>(saveTransaction(NoZone, station, op::AbortTransaction));
            }
            held.reset();
            if (!recreate(main, Idx, grid, CodeId)) {
                return true;
            }
            remakeAgreed = true;
            // The row is found again by its code: a record shown again while the question was
            // up may have moved it.
            const int32_t again = rowToSave(scope, main, Idx, CodeId);
            if (again == 0) {
                return false;
            }
            if (again != row) {
                row = again;
                pageToRow(scope, main, Idx, grid, row);
            }
            if (ownTransaction) {
                continue;
            }
            // Inside the caller's transaction the write goes on there, as asked.
            written = writeRecord(NoZone, station, Idx, row, isNew, code, showStays, true);
        }
        break;
    }
    saved = written == RecordWrite::Written;
    if (saved) {
        // Which record was written, read before any other call on its file.
        writtenIdentity = records::identityOfCurrent(Idx, NoZone, station);
    }
    if (saved && Idx == 0) {
        SaveRecordImage(NoZone, static_cast<int16_t>(station), code, row);
        // Its failure was reported: the show's write goes with it.
        saved = db::PbIBtrStatus == st::Success;
    }
    if (ownTransaction &&
        !saveTransaction(NoZone, station, saved ? op::EndTransaction : op::AbortTransaction)) {
        saved = false;
    }
    // Told once nothing is held any more.
    held.reset();
    if (showGone) {
        tellShowGone(scope, main);
    }
    if (saved && m_joinedMadeAgain) {
        tellJoinedMadeAgain(scope, main, code);
    }
    if (!saved) {
        dropNewRow();
        return false;
    }
    // A new record's code, or a record made again under a new code because its own was taken.
    const bool newCode = code != CodeId;
    if (newCode) {
        const QString before = CodeId;
        CodeId = code;
        records::rowIdentities(Idx).remove(common::trimBlanks(before));
        scope.step([&] {
            (Idx == 0 ? main.TexteEmission[emission::texte::Code]
                      : main.TexteArticle[article::texte::Code])
                ->setText(CodeId);
        });
        if (!isNew) {
            tellRemadeUnderNewCode(scope, main, before, CodeId);
        }
    }
    (Idx == 0 ? Frm_Main::PbBEmissionModifiee : Frm_Main::PbBArticleModifie) = false;
    scope.step([&] { records::shownCells(Idx) = records::cellsOfRow(grid, row); });
    records::shownIdentity(Idx) = writtenIdentity;
    records::rowIdentities(Idx).insert(common::trimBlanks(CodeId), writtenIdentity);
    // A show made again under its own code: the episodes listed under that code are under it.
    if (Idx == 0 && !newCode && records::showsOfEpisodes().contains(common::trimBlanks(CodeId))) {
        records::showsOfEpisodes().insert(common::trimBlanks(CodeId), writtenIdentity);
    }
    // A show under a new code is the current one from now on: what is made next on the episode
    // page goes under it, and its page shows the pattern its sounds will be named by.
    if (newCode && Idx == 0) {
        scope.step([&] { records::followSavedShow(main, row); });
    }
    return true;
}

// A new row for a record without a code, or for a code that no row holds (the page still shows
// a record gone from the grid); never the header row.
int32_t FrmDetailDonnees::rowToSave(common::ErrorScope& scope, Frm_Main& main, int16_t Idx,
                                    const QString& CodeId) {
    FpSpread& grid = *(Idx == 0 ? main.fpSpreadEmission : main.fpSpreadArticle);
    const bool isNew = common::trimBlanks(CodeId).isEmpty();
    return scope.step(
        [&] {
            const int32_t found = isNew ? 0 : records::rowOfCode(grid, CodeId);
            return found != 0 ? found : records::addBlankRow(grid);
        },
        int32_t{0});
}

// A new record is only ever inserted: a code that another station took since it was found free
// is passed over for the next free one, so that neither station writes over the other's
// record. The row's code cell holds the code tried; `code` receives the one written.
FrmDetailDonnees::RecordWrite FrmDetailDonnees::insertNewRecord(int16_t NoZone, int32_t station,
                                                                int16_t Idx, int32_t row,
                                                                QString& code,
                                                                const MayWrite& mayWrite) {
    if (!mayWrite()) {
        return RecordWrite::Failed;
    }
    Frm_Main& main = *Frm_Main::instance();
    FpSpread& grid = *(Idx == 0 ? main.fpSpreadEmission : main.fpSpreadArticle);
    const int16_t file = Idx == 0 ? kShowsFile : kEpisodesFile;
    db::RecordBuffer& buffer = Idx == 0 ? static_cast<db::RecordBuffer&>(db::PbTBtrBuf043)
                                        : static_cast<db::RecordBuffer&>(db::PbTBtrBuf044);
    const QString prefix = Idx == 0 ? u"POD"_s : u"ART"_s;
    common::ErrorScope scope(kMenuSave);
    QString tried;
    for (int attempt = 0; attempt < kNewCodeAttempts; ++attempt) {
        const QString codeSuffix = scope.step(
            [&] {
                return db::DetermineNouveauCode(NoZone, station, prefix, u"00001"_s, u"ZZZZZ"_s,
                                                file);
            },
            QString());
        // No code, or the same one again: the duplicate is not the code's, trying more is vain.
        if (codeSuffix.isEmpty() || prefix + codeSuffix == tried) {
            break;
        }
        tried = prefix + codeSuffix;
        scope.step([&] { grid.setCellText(1, row, tried); });
        buffer.clear();
        TransfertGrid2File(Idx, row);
        db::PbSBtrCle = QString(kCodeLength, u' ');
        db::BTRieve(NoZone, op::Insert, db::PbSBtrCle, 0, file, station, kMenuSave);
        if (db::PbIBtrStatus == st::Success) {
            code = tried;
            return RecordWrite::Written;
        }
        if (db::PbIBtrStatus != st::DuplicateKey) {
            break;
        }
    }
    scope.step([&] { grid.setCellText(1, row, QString()); });
    if (!tried.isEmpty()) {
        db::reportUnlessReported(NoZone, file, tried, kMenuSave);
    }
    return RecordWrite::Failed;
}

// Longer than an adapter should be: the update, the insert of a record gone meanwhile and the
// merge of a record saved elsewhere share one status and one report.
FrmDetailDonnees::RecordWrite
FrmDetailDonnees::writeRecord(int16_t NoZone, int32_t station, int16_t Idx, int32_t row, bool isNew,
                              QString& CodeId, const MayWrite& mayWrite, bool remakeAgreed) {
    m_joinedMadeAgain = false;
    if (isNew) {
        return insertNewRecord(NoZone, station, Idx, row, CodeId, mayWrite);
    }
    const int16_t file = Idx == 0 ? kShowsFile : kEpisodesFile;
    db::RecordBuffer& buffer = Idx == 0 ? static_cast<db::RecordBuffer&>(db::PbTBtrBuf043)
                                        : static_cast<db::RecordBuffer&>(db::PbTBtrBuf044);
    // Only the columns changed on the page since it was filled go over the record as stored,
    // so what the publication wrote meanwhile stays. When another process saved the record
    // between the read and the write, the same columns go over its record as it now is; a page
    // not filled from this record cannot say what it changed, and writes nothing then.
    const QStringList& shown = records::shownCells(Idx);
    const QStringList cellsBefore =
        !shown.isEmpty() && shown.first() == CodeId ? shown : QStringList();
    db::ReapplyChanges reapply;
    if (!cellsBefore.isEmpty()) {
        reapply = [&] { TransfertGrid2File(Idx, row, cellsBefore); };
    }
    db::PbSBtrCle = CodeId;
    db::BTRieve(NoZone, op::GetEqual, db::PbSBtrCle, 0, file, station, kMenuSave);
    int16_t lookup = db::PbIBtrStatus;
    // A record under the page's code that is not the one the page was filled from took the
    // code after that one was deleted: for this save, the page's record is gone. The page's
    // episode itself made again elsewhere, with its creation stamp, is no other record: the
    // changes go into it, and the user is told.
    const records::RecordIdentity page = records::pageIdentity(Idx, CodeId);
    bool codeTaken = false;
    if (lookup == st::Success) {
        const records::RecordIdentity stored = records::identityOfCurrent(Idx, NoZone, station);
        m_joinedMadeAgain = Idx == 1 && records::madeAgain(page, stored);
        codeTaken = !m_joinedMadeAgain && !records::sameRecord(page, stored);
    }
    if (codeTaken) {
        lookup = st::KeyNotFound;
    }
    if (lookup == st::Success) {
        if (!mayWrite()) {
            return RecordWrite::Failed;
        }
        TransfertGrid2File(Idx, row, cellsBefore);
        db::PbSBtrCle = CodeId;
        db::BTRieve(NoZone, op::Update, db::PbSBtrCle, 0, file, station, kMenuSave, reapply);
        // Deleted between the read and the write (and its code perhaps given again): as if the
        // read had not found it.
        if (db::PbIBtrStatus == st::KeyNotFound) {
            lookup = st::KeyNotFound;
        }
    }
    if (lookup == st::KeyNotFound) {
        // The page's record is no longer in the file: it was deleted since the page showed it,
        // here or on another station. It is made again only when the user says so, and the
        // caller asks with no transaction open.
        if (!remakeAgreed) {
            return RecordWrite::Unanswered;
        }
        if (!mayWrite()) {
            return RecordWrite::Failed;
        }
        if (!codeTaken) {
            buffer.clear();
            // Made again, an episode keeps its creation stamp: a station that still shows it
            // knows it for the same episode.
            if (Idx == 1 && !page.created.isEmpty()) {
                buffer.setText(A::DateCreation, page.created);
            }
            TransfertGrid2File(Idx, row);
            db::PbSBtrCle = QString(kCodeLength, u' ');
            db::BTRieve(NoZone, op::Insert, db::PbSBtrCle, 0, file, station, kMenuSave);
            // Another record took the code since the look (another station made the same
            // record again at the same moment, or a new one).
            codeTaken = db::PbIBtrStatus == st::DuplicateKey;
            // The same episode made again by the other station, at the same moment: one record
            // for one episode, which takes this page's changes.
            if (codeTaken && Idx == 1 && joinMadeAgain(NoZone, station, row, CodeId, page)) {
                return db::PbIBtrStatus == st::Success ? RecordWrite::Written : RecordWrite::Failed;
            }
        }
        if (codeTaken) {
            // Never over the record that has the code now: the page's record gets one of its own.
            const QString own = CodeId;
            const RecordWrite remade =
                insertNewRecord(NoZone, station, Idx, row, CodeId, [] { return true; });
            if (remade != RecordWrite::Written) {
                Frm_Main& main = *Frm_Main::instance();
                FpSpread& grid = *(Idx == 0 ? main.fpSpreadEmission : main.fpSpreadArticle);
                common::ErrorScope scope(kMenuSave);
                scope.step([&] { grid.setCellText(1, row, own); });
            }
            return remade;
        }
    } else if (lookup != st::Success) {
        db::reportUnlessReported(NoZone, file, db::PbSBtrCle, kMenuSave);
        return RecordWrite::Failed;
    }
    if (db::PbIBtrStatus != st::Success) {
        // Nothing was written: the page keeps its changes and its flag.
        db::reportUnlessReported(NoZone, file, db::PbSBtrCle, kMenuSave);
        return RecordWrite::Failed;
    }
    return RecordWrite::Written;
}

bool FrmDetailDonnees::joinMadeAgain(int16_t NoZone, int32_t station, int32_t row,
                                     const QString& CodeId, const records::RecordIdentity& page) {
    db::PbSBtrCle = CodeId;
    db::BTRieve(NoZone, op::GetEqual, db::PbSBtrCle, 0, kEpisodesFile, station, kMenuSave);
    if (db::PbIBtrStatus != st::Success ||
        !records::madeAgain(page, records::identityOfCurrent(1, NoZone, station))) {
        return false;
    }
    m_joinedMadeAgain = true;
    const QStringList& shown = records::shownCells(1);
    const QStringList cellsBefore =
        !shown.isEmpty() && shown.first() == CodeId ? shown : QStringList();
    db::ReapplyChanges reapply;
    if (!cellsBefore.isEmpty()) {
        reapply = [&] { TransfertGrid2File(1, row, cellsBefore); };
    }
    TransfertGrid2File(1, row, cellsBefore);
    db::PbSBtrCle = CodeId;
    db::BTRieve(NoZone, op::Update, db::PbSBtrCle, 0, kEpisodesFile, station, kMenuSave, reapply);
    if (db::PbIBtrStatus != st::Success) {
        db::reportUnlessReported(NoZone, kEpisodesFile, db::PbSBtrCle, kMenuSave);
    }
    return true;
}

void FrmDetailDonnees::TransfertGrid2File(int16_t Idx, int32_t NoLig, const QStringList& before) {
    common::ErrorScope scope(kTransferScope);
    if (Idx != 0 && Idx != 1) {
        return;
    }
    Frm_Main& main = *Frm_Main::instance();
    FpSpread& grid = *(Idx == 0 ? main.fpSpreadEmission : main.fpSpreadArticle);
    db::RecordBuffer& b = Idx == 0 ? static_cast<db::RecordBuffer&>(db::PbTBtrBuf043)
                                   : static_cast<db::RecordBuffer&>(db::PbTBtrBuf044);
    const RowRecord kind = Idx == 0 ? RowRecord::Show : RowRecord::Episode;
    scope.step([&] { grid.setRow(NoLig); });
    const QStringList cells =
        scope.step([&] { return records::cellsOfRow(grid, NoLig); }, QStringList());
    const records::RowIntoRecord result =
        records::recordFromRow(kind, cells, before, b, common::DateVb::now());
    scope.step([&] { records::writeChangedCells(grid, NoLig, cells, result.cells); });
    for (const common::Error& e : result.errors) {
        scope.report(e);
    }
    scope.step([&] { grid.setColumn(records::lastColumnRead(kind)); });
}

QString FrmDetailDonnees::DetermineNoOrdreArticle(const QString& EmissionId, int16_t NoZone,
                                                  int32_t NoStation) {
    common::ErrorScope scope(kOrderScope);
    const records::ShowEpisodeKeys keys = records::showEpisodeKeys(EmissionId);
    db::PbSBtrCle = keys.last;
    scope.step([&] {
        db::BTRieve(NoZone, op::GetLessOrEqual, db::PbSBtrCle, 1, kEpisodesFile, NoStation,
                    kOrderScope);
    });
    const int16_t status = db::PbIBtrStatus;
    std::optional<QString> lastOrder;
    // Not below the show's first possible key: the show's last episode.
    if (status == st::Success && !db::keyPastEnd(keys.first, db::PbSBtrCle)) {
        lastOrder = db::PbTBtrBuf044.text(A::Ordre);
    } else if (status != st::Success && status != st::EndOfFile) {
        // This report carries the record window's caption as its caller.
        db::reportUnlessReported(NoZone, kEpisodesFile, db::PbSBtrCle, windowTitle());
    }
    return scope.step([&] { return records::nextEpisodeOrder(lastOrder); }, u"00001"_s);
}

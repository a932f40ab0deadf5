#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/form_instance.h"
#include "common/observer_seam.h"
#include "common/stub_seam.h"

class Cls_Time;
class Frm_Main;
namespace common {
class ErrorScope;
}
namespace platform::controls {
class FpSpread;
}
namespace records {
struct RecordIdentity;
}

// The hidden record window: it sets up and fills the main window's show and episode grids and
// moves records between the grids, the pages and the database. Loaded at start-up, kept until
// the program ends.
class FrmDetailDonnees : public QWidget, public common::FormInstance<FrmDetailDonnees> {
    Q_OBJECT
    friend common::FormInstance<FrmDetailDonnees>;

public:
    // Sets up grid Idx (0 shows, 1 episodes) and colours its tool strip; the two flags change
    // nothing.
    void InitGeneralTableur(int16_t Idx, int16_t& NoIdxTheme, int16_t& ForceWidth2ColsWidth);
    // The column set-up of sheet NoSheet of the show grid and of the episode grid; InitGeneral
    // also sets the widths and hides the columns that start hidden.
    void InitGeneralTableurEmission(int16_t NoSheet, bool InitGeneral);
    void InitGeneralTableurArticle(int16_t NoSheet, bool InitGeneral);
    // Fills grid Idx (0 shows, 1 episodes) from the base of zone NoZone, with the step's text
    // on the start-up splash while it shows; any other Idx does nothing.
    void ChargerDonnees(int16_t Idx, int16_t NoZone);
    // Replaces the rows of grid Idx with the records selected, in title then code order: for
    // Idx 0 the shows whose title begins with LibToSearch; for Idx 1 the episodes whose key
    // begins with CodeId as given (untrimmed), or when CodeId is blank those whose title begins
    // with LibToSearch. Any other Idx touches no grid.
    void TransfertFile2Grid(int16_t Idx, int16_t NoZone, const QString& CodeId,
                            const QString& LibToSearch);
    // Reads the record of row NoLig of grid Idx again by the row's code. Another record than the
    // one the row was filled from (the row's made again elsewhere, or one that took its code)
    // is written into the row, every cell, and becomes the row's record.
    enum class RowReadAgain : uint8_t { Same, Another, Gone, Unreadable };
    RowReadAgain ReadRowAgain(int16_t Idx, int16_t NoZone, int32_t NoLig);
    // Saves page Idx (0 the show page, 1 the episode page) of base NoZone as record CodeId, a
    // new record with a new code when CodeId is empty; true when the record was saved, or when
    // the user chose to leave a record deleted meanwhile deleted (the page is then emptied).
    // An episode whose page names no show, or whose show is no longer in the file, is refused
    // with words. No question waits while the save's transaction is open.
    bool MenuSave(int16_t NoZone, int16_t Idx, QString& CodeId);
    // Tests of the callers replace the save: the stub gets each save asked for and answers its
    // outcome; no save is made while it stands in.
    struct MenuSaveTag;
    using MenuSaveStub = common::StubSeam<MenuSaveTag, bool(int16_t, int16_t, const QString&)>;
    // Copies row NoLig of grid Idx into the record buffer of its file (43 or 44), then sets the
    // stamps of an episode. A column whose text is the same as in `before` (the row as the page was
    // filled, column 1 first) keeps the field the buffer holds; an empty `before` takes every
    // column.
    void TransfertGrid2File(int16_t Idx, int32_t NoLig, const QStringList& before = {});
    // The order number after the highest one stored for show EmissionId (8 characters) as five
    // digits; "00001" for a show without episodes or when the read fails.
    QString DetermineNoOrdreArticle(const QString& EmissionId, int16_t NoZone, int32_t NoStation);
    // Inserts or updates the image record of show CodeId from columns 22 to 33 of row NoLig of
    // the show grid.
    void SaveRecordImage(int16_t NoZone, int16_t NoStation, const QString& CodeId, int32_t NoLig);
    // Deletes the image record of show CodeId when there is one.
    void RecordImageDelete(int16_t NoZone, int16_t NoStation, const QString& CodeId);
    // The record commands of page Idx (0 shows, 1 episodes; any other page does nothing), each
    // after its question: clears the page for a new record, blanks its code so that the next
    // save makes a copy, deletes the page's record (a show with its episodes and image record)
    // and its grid row.
    void MenuInsert(int16_t Idx);
    void MenuDuplicate(int16_t Idx);
    void MenuDelete(int16_t Idx);
    // Loads the feed record PbTFlux from base NoZone: the show EmissionId, its image and its
    // dated episodes, or only the episode ArticleId when it is not blank.
    void TransfertFile2Structure(int16_t NoZone, const QString& EmissionId,
                                 const QString& ArticleId);
    // Tests see each load asked for.
    struct TransfertFile2StructureTag;
    using TransfertFile2StructureObserver =
        common::ObserverSeam<TransfertFile2StructureTag, int16_t, const QString&, const QString&>;

    // Set by the load for the program's life.
    std::unique_ptr<Cls_Time> PvTTime;
    int16_t PvINoZone = 0;
    int16_t PvINoStation = 0;

    // The hidden sorted list of a fill: each entry the title as stored (60 characters) followed
    // by the code as stored (8). Empty outside a fill.
    std::vector<QString> ListeTriee;

private:
    FrmDetailDonnees();
    // A delete that found another record under the page's code: says so, nothing deleted, and
    // shows that record in the row (and on the page when it holds no changes).
    void keepChangedRecord(common::ErrorScope& scope, Frm_Main& main, int16_t Idx,
                           platform::controls::FpSpread& grid, const QString& code);
    // Clears and defaults page Idx for a new record, its flag cleared.
    void clearPage(int16_t Idx);
    // The grid row that the save of page Idx writes, a new one at the end for a record without
    // a code; 0 when there is none.
    int32_t rowToSave(common::ErrorScope& scope, Frm_Main& main, int16_t Idx,
                      const QString& CodeId);
    // Writes row `row` of grid Idx as record CodeId, an update or an insert; a new record is
    // inserted under a new code, given to CodeId once written. `mayWrite` is asked just before
    // the write; false leaves the record unwritten. A record gone from the file, which a record
    // stored under its code since is not (records::sameRecord), is inserted again only with
    // `remakeAgreed`, under a new code given to CodeId when its own is taken; without it nothing
    // is written and the answer is Unanswered, for the caller to ask the user once no
    // transaction holds the files. Failures are reported; the caller holds the reports until
    // its transaction has ended.
    enum class RecordWrite : uint8_t { Written, Failed, Unanswered };
    using MayWrite = std::function<bool()>;
    RecordWrite writeRecord(int16_t NoZone, int32_t station, int16_t Idx, int32_t row, bool isNew,
                            QString& CodeId, const MayWrite& mayWrite, bool remakeAgreed);
    RecordWrite insertNewRecord(int16_t NoZone, int32_t station, int16_t Idx, int32_t row,
                                QString& code, const MayWrite& mayWrite);
    // The question on a record gone from the file; No empties the page and removes its row.
    bool recreate(Frm_Main& main, int16_t Idx, platform::controls::FpSpread& grid,
                  const QString& CodeId);
    // Episode CodeId read again after its insert met the code: when it is the page's episode
    // made again elsewhere, the page's changes are written into it (the status tells how that
    // went) and true is answered.
    bool joinMadeAgain(int16_t NoZone, int32_t station, int32_t row, const QString& CodeId,
                       const records::RecordIdentity& page);
    // The last write went into the page's episode made again elsewhere, for the save to say so.
    bool m_joinedMadeAgain = false;
    ~FrmDetailDonnees() override;
    void Form_Load();
};

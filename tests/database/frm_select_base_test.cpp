/*
 * Checks the dialog in which the user chooses a base: its look, and the answer it leaves in
 * Lib_Site::PbINoBase. The dialog is a single shared instance that lives until unload, so each
 * test or case has to unload it to start afresh. Seams stand in for the window styling and for the
 * user, so that showModal runs a scripted action.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "database/frm_select_base.h"
#include "database/lib_site.h"
#include "seam_guard.h"
#include "site_fixture.h"

using namespace Qt::StringLiterals;
using namespace sitetest;

namespace {

class FrmSelectBaseTest : public DatabaseSiteTest {
protected:
    // The window is unloaded before the base class tears down, so no instance passes from one test
    // to the next.
    void TearDown() override {
        FrmSelectBase::unload();
        DatabaseSiteTest::TearDown();
    }

    // A chooser listing bases 2 and 5 (bases 1, 3 and 4 have no folder).
    static FrmSelectBase* filled() {
        FrmSelectBase* f = FrmSelectBase::instance();
        f->ComboBase->addItems({u"Deux"_s, u"Cinq"_s});
        // Links each position in the list to its base number, so the two lists must stay in the
        // same order.
        f->baseByPosition = {2, 5};
        return f;
    }
};

} // namespace

TEST_F(FrmSelectBaseTest, IsTheBorderlessChooserOfTheDesign) {
    std::vector<int16_t> modes;
    // The seam must be in place before instance() is called, because the look is applied while the
    // window is being made. The single entry in modes shows that this happens once.
    const testsupport::SeamGuard lookSeam(&FrmSelectBase::setWindowLook,
                                          [&](QWidget* w, int16_t mode) {
                                              EXPECT_EQ(w->windowTitle(), u"Choix de la base"_s);
                                              modes.push_back(mode);
                                          });
    FrmSelectBase* f = FrmSelectBase::instance();

    EXPECT_EQ(modes, std::vector<int16_t>{1});
    EXPECT_TRUE(FrmSelectBase::isLoaded());
    EXPECT_TRUE(f->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(f->size(), QSize(504, 393));
    EXPECT_EQ(f->CommandFermer[0]->text(), u"Valider"_s);
    EXPECT_TRUE(f->CommandFermer[0]->isDefault());
    EXPECT_EQ(f->CommandFermer[1]->text(), u"Abandonner"_s);
    EXPECT_EQ(f->Label[0]->text(), u"Base:"_s);
    EXPECT_EQ(f->Label[1]->text(), u"Tarvik"_s);
    EXPECT_EQ(f->Label[2]->text(), u"Sélectionnez la base"_s);
    EXPECT_FALSE(f->ComboBase->isEditable());
    EXPECT_EQ(FrmSelectBase::instance(), f) << "one instance while loaded";
}

TEST_F(FrmSelectBaseTest, AnswersTheBaseOfTheChosenEntry) {
    // The answer is the base number less one: position 1 holds base 5 and gives 4, position 0
    // holds base 2 and gives 1. Every way of giving up gives -1, and so does Valider with nothing
    // selected.
    struct Case {
        const char* name;
        int position;
        std::function<void(FrmSelectBase&)> action;
        int16_t expected;
    };
    const std::vector<Case> testCase = {
        {"Valider on the second entry", 1, [](FrmSelectBase& f) { f.CommandFermer[0]->click(); },
         4},
        {"Valider on the first entry", 0, [](FrmSelectBase& f) { f.CommandFermer_Click(0); }, 1},
        {"Abandonner", 1, [](FrmSelectBase& f) { f.CommandFermer[1]->click(); }, -1},
        {"Escape", 1, [](FrmSelectBase& f) { QMetaObject::invokeMethod(&f, "reject"); }, -1},
        {"control menu", 1, [](FrmSelectBase& f) { f.close(); }, -1},
        {"nothing selected", -1, [](FrmSelectBase& f) { f.CommandFermer_Click(0); }, -1},
    };
    for (const Case& c : testCase) {
        SCOPED_TRACE(c.name);
        FrmSelectBase* f = filled();
        f->ComboBase->setCurrentIndex(c.position);
        // Whatever stood there before, each way out sets the answer itself.
        const testsupport::SeamGuard chooserSeam(&FrmSelectBase::setAnswererForTests,
                                                 [&c](FrmSelectBase& window) {
                                                     // 7 is not an expected answer in any case, so a way
                                                     // out that left the variable alone would show.
                                                     Lib_Site::PbINoBase = 7;
                                                     c.action(window);
                                                 });
        f->showModal(nullptr);
        EXPECT_EQ(Lib_Site::PbINoBase, c.expected);
        // Without this the next case would get the same window, and filled() would add its two
        // entries after the old ones.
        FrmSelectBase::unload();
        EXPECT_FALSE(FrmSelectBase::isLoaded());
    }
}

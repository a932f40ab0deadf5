#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QWidget>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "common/form_instance.h"
#include "common/frm_debug_ecran.h"
#include "common/key_preview.h"
#include "qt_print.h"

using namespace Qt::StringLiterals;

namespace {

// A window of the toolkit that records its load and unload events.
class FrmTrial : public QWidget, public common::FormInstance<FrmTrial> {
    friend common::FormInstance<FrmTrial>;

public:
    static inline int loads = 0;
    static inline int unloads = 0;
    static inline bool reloadedWhileLoading = false;

private:
    FrmTrial() = default;
    void Form_Load() {
        ++loads;
        // What the load calls may ask for the window again: it is the same one.
        reloadedWhileLoading = instance() == this;
    }
    void Form_Unload() { ++unloads; }
};

class FormInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrmTrial::loads = 0;
        FrmTrial::unloads = 0;
        FrmTrial::reloadedWhileLoading = false;
    }
    void TearDown() override {
        FrmTrial::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(FormInstanceTest, LoadsOnceAndUnloadsLater) {
    EXPECT_FALSE(FrmTrial::isLoaded());
    QPointer<FrmTrial> first = FrmTrial::instance();
    EXPECT_TRUE(FrmTrial::isLoaded());
    EXPECT_EQ(FrmTrial::instance(), first.data());
    EXPECT_EQ(FrmTrial::loads, 1);
    EXPECT_TRUE(FrmTrial::reloadedWhileLoading);

    first->show();
    FrmTrial::unload();
    EXPECT_FALSE(FrmTrial::isLoaded());
    EXPECT_EQ(FrmTrial::unloads, 1);
    // Code of the window may still run under the caller: it goes at the next event turn.
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first->isVisible());
    FrmTrial::unload();
    EXPECT_EQ(FrmTrial::unloads, 1) << "unloading an unloaded window does nothing";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    // Asking for it again loads a fresh window.
    EXPECT_NE(FrmTrial::instance(), nullptr);
    EXPECT_EQ(FrmTrial::loads, 2);
}

TEST_F(FormInstanceTest, AWindowDestroyedElsewhereIsNoLongerLoaded) {
    // As when the main window that owns it goes.
    auto owner = std::make_unique<QWidget>();
    FrmTrial::instance()->setParent(owner.get());
    owner.reset();
    EXPECT_FALSE(FrmTrial::isLoaded());
    EXPECT_EQ(FrmTrial::unloads, 0);
}

// A second window of the toolkit, for the order of the loaded windows.
class FrmOther : public QWidget, public common::FormInstance<FrmOther> {
    friend common::FormInstance<FrmOther>;
    FrmOther() = default;
};

std::vector<QWidget*> loadedWindows() {
    std::vector<QWidget*> windows;
    for (const common::LoadedForm& f : common::loadedForms()) {
        windows.push_back(f.window.data());
    }
    return windows;
}

TEST_F(FormInstanceTest, LoadedWindowsAreKeptInLoadOrderUntilUnloadedOrDestroyed) {
    const auto otherGuard = qScopeGuard([] { FrmOther::unload(); });
    FrmOther* other = FrmOther::instance();
    FrmTrial* trial = FrmTrial::instance();
    EXPECT_EQ(loadedWindows(), (std::vector<QWidget*>{other, trial}));
    EXPECT_EQ(common::loadedForms().back().name, u"QWidget"_s) << "a class without its own meta "
                                                                  "object takes its base's name";

    // The collection's unload is the window's own.
    common::loadedForms().front().unload();
    EXPECT_FALSE(FrmOther::isLoaded());
    EXPECT_EQ(loadedWindows(), std::vector<QWidget*>{trial});

    // Loaded again, it comes last; destroyed by its owner, it leaves.
    other = FrmOther::instance();
    EXPECT_EQ(loadedWindows(), (std::vector<QWidget*>{trial, other}));
    auto owner = std::make_unique<QWidget>();
    trial->setParent(owner.get());
    owner.reset();
    EXPECT_EQ(loadedWindows(), std::vector<QWidget*>{other});
}

struct Key {
    bool down;
    int code;
    int16_t shift;
    bool operator==(const Key&) const = default;
};

// A window with a key preview, one control present from the start and one added later.
struct PreviewWindow {
    QWidget window;
    std::vector<Key> keys;
    QLineEdit* field = new QLineEdit(&window);
    QPushButton* button = nullptr;
    PreviewWindow() {
        new common::KeyPreview(
            &window,
            [this](int k, int16_t s) {
                keys.push_back({true, k, s});
            },
            [this](int k, int16_t s) {
                keys.push_back({false, k, s});
            });
        button = new QPushButton(&window);
    }
};

void send(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent e(type, key, modifiers, key == Qt::Key_A ? u"a"_s : QString());
    QApplication::sendEvent(to, &e);
}

TEST(KeyPreview, TheWindowSeesEveryKeyOfItsControlsOnce) {
    PreviewWindow w;
    // The field takes "a" and passes F5 on to the window; the window itself gets Escape; the
    // button, made after the preview, gets Ctrl+Shift+Alt+F2.
    send(w.field, QEvent::KeyPress, Qt::Key_A);
    send(w.field, QEvent::KeyRelease, Qt::Key_A);
    send(w.field, QEvent::KeyPress, Qt::Key_A);
    send(w.field, QEvent::KeyPress, Qt::Key_F5, Qt::ShiftModifier);
    send(&w.window, QEvent::KeyPress, Qt::Key_Escape);
    send(w.button, QEvent::KeyRelease, Qt::Key_F2,
         Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const std::vector<Key> expected = {{true, Qt::Key_A, 0},      {false, Qt::Key_A, 0},
                                       {true, Qt::Key_A, 0},      {true, Qt::Key_F5, 1},
                                       {true, Qt::Key_Escape, 0}, {false, Qt::Key_F2, 7}};
    ASSERT_EQ(w.keys.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(w.keys[i] == expected[i]) << w.keys[i].code << " " << w.keys[i].shift;
    }
    EXPECT_EQ(w.field->text(), u"aa"_s) << "the control still gets its keys";
}

TEST(FrmDebugEcranLayout, TheListLeavesTheBordersAndCaptionFree) {
    struct Case {
        QSize window;
        bool themes;
        QRect list;
    };
    const Case cases[] = {
        {{8550, 2970}, false, {0, 0, 8430, 2520}},
        {{8550, 2970}, true, {0, 0, 8430, 2420}},
        {{100, 300}, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.themes);
        EXPECT_EQ(debugListPlace(c.window, c.themes), c.list);
    }
}

} // namespace

#include "platform/win/msgbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QTreeView>
#include <algorithm>
#include <utility>

#include "platform/win/box_owner.h"
#include "platform/win/event_pump.h"
#include "platform/win/file_dialog_paths.h"
#include "platform/win/paths.h"
#include "platform/win/session_end.h"
#include "platform/win/suite_file_dialog.h"

namespace platform::win {
namespace {

MsgBoxAnswerer& msgBoxAnswerer() {
    static MsgBoxAnswerer answerer;
    return answerer;
}

FileDialogAnswerer& fileDialogAnswerer() {
    static FileDialogAnswerer answerer;
    return answerer;
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int32_t answer;
};

QList<ButtonSpec> buttonsOf(int32_t buttons) {
    switch (buttons & 7) {
    case mb::vbOKCancel:
        return {{QMessageBox::Ok, mb::vbOK}, {QMessageBox::Cancel, mb::vbCancel}};
    case mb::vbAbortRetryIgnore:
        return {{QMessageBox::Abort, mb::vbAbort},
                {QMessageBox::Retry, mb::vbRetry},
                {QMessageBox::Ignore, mb::vbIgnore}};
    case mb::vbYesNoCancel:
        return {{QMessageBox::Yes, mb::vbYes},
                {QMessageBox::No, mb::vbNo},
                {QMessageBox::Cancel, mb::vbCancel}};
    case mb::vbYesNo:
        return {{QMessageBox::Yes, mb::vbYes}, {QMessageBox::No, mb::vbNo}};
    case mb::vbRetryCancel:
        return {{QMessageBox::Retry, mb::vbRetry}, {QMessageBox::Cancel, mb::vbCancel}};
    default:
        return {{QMessageBox::Ok, mb::vbOK}};
    }
}

QMessageBox::Icon iconOf(int32_t buttons) {
    switch (buttons & 0x70) {
    case mb::vbCritical:
        return QMessageBox::Critical;
    case mb::vbQuestion:
        return QMessageBox::Question;
    case mb::vbExclamation:
        return QMessageBox::Warning;
    case mb::vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Qt's own captions are English; the users read French.
QString frenchCaption(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return QStringLiteral("OK");
    case QMessageBox::Cancel:
        return QStringLiteral("Annuler");
    case QMessageBox::Abort:
        return QStringLiteral("Abandonner");
    case QMessageBox::Retry:
        return QStringLiteral("Réessayer");
    case QMessageBox::Ignore:
        return QStringLiteral("Ignorer");
    case QMessageBox::Yes:
        return QStringLiteral("Oui");
    case QMessageBox::No:
        return QStringLiteral("Non");
    default:
        return {};
    }
}

// Marks a box of a background road's.
constexpr char kRoadBoxProperty[] = "feedmillRoadBox";
// How far apart a road's box stands from a box of the person's.
constexpr int kApartStep = 40;

thread_local const RoadBoxes* t_roadBoxes = nullptr;

// The boxes of the person's that are open: shown windows that are dialogs or modal, but a road's.
QList<QWidget*> personsOpenBoxes(const QWidget* besides) {
    QList<QWidget*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == besides || !w->isVisible() || w->property(kRoadBoxProperty).toBool()) {
            continue;
        }
        if (qobject_cast<QDialog*>(w) != nullptr || w->windowModality() != Qt::NonModal) {
            boxes << w;
        }
    }
    // The newest open box last: the active one, when it is one of them.
    if (QWidget* active = QApplication::activeWindow(); boxes.removeOne(active)) {
        boxes << active;
    }
    return boxes;
}

void placeApartFromPersonsBoxes(QWidget* box) {
    const QList<QWidget*> boxes = personsOpenBoxes(box);
    if (boxes.isEmpty()) {
        return;
    }
    QList<QRect> frames;
    for (const QWidget* w : boxes) {
        frames << w->frameGeometry();
    }
    // Before it is mapped the box has no frame yet: it gets the frame a box of the person's has.
    const QWidget* newest = boxes.last();
    const QSize frameSize = box->isVisible() && box->frameGeometry().size() != box->size()
                                ? box->frameGeometry().size()
                                : box->size() + (newest->frameGeometry().size() - newest->size());
    const QScreen* screen = newest->screen() != nullptr ? newest->screen() : box->screen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
    box->move(
        placedApart(QRect(box->frameGeometry().topLeft(), frameSize), frames, room, kApartStep));
}

// The standard box with the standard box's Escape rule, which Qt's own box does not follow (it
// takes Abort or No as the escape button).
class StandardBox : public QMessageBox {
public:
    StandardBox(Icon icon, const QString& title, const QString& text, QWidget* owner, bool road)
        : QMessageBox(icon, title, text, NoButton, owner)
        , m_owner(owner)
        , m_road(road) {
        setProperty(kRoadBoxProperty, road);
    }

    void setEscape(QAbstractButton* button) { m_escape = button; }
    // The program ends: the box goes, and its caller learns that nobody answered.
    void closeWithoutAnswer() {
        m_noAnswer = true;
        QDialog::done(QDialog::Rejected);
    }
    bool closedWithoutAnswer() const { return m_noAnswer; }

protected:
    void showEvent(QShowEvent* event) override {
        // Qt sizes the box here and places it by its own rule (off centre by a guessed frame,
        // on the screen's centre without an owner); the box goes on its owner's centre.
        QMessageBox::showEvent(event);
        if (event->spontaneous()) {
            return;
        }
        if (m_owner != nullptr) {
            centerOnOwner(this, m_owner);
        }
        if (m_road) {
            placeApartFromPersonsBoxes(this);
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            if (m_escape != nullptr) {
                m_escape->click();
            }
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (m_escape != nullptr) {
            m_escape->click();
        }
    }

private:
    QPointer<QWidget> m_owner;
    bool m_road = false;
    QAbstractButton* m_escape = nullptr;
    bool m_noAnswer = false;
};

// The button that Return presses in a box with `specs`, given the default its caller asked for.
// In a road's box it is never "Abandonner", which ends the program: one who answers without
// reading takes the retry, or the next button.
qsizetype roadsDefault(const QList<ButtonSpec>& specs, qsizetype asked, bool road) {
    if (!road) {
        return asked;
    }
    // Without a default that its set has, Qt takes the first button, "Abandonner" among them.
    asked = asked < specs.size() ? asked : 0;
    if (specs[asked].answer != mb::vbAbort) {
        return asked;
    }
    for (qsizetype i = 0; i < specs.size(); ++i) {
        if (specs[i].answer == mb::vbRetry) {
            return i;
        }
    }
    return (asked + 1) % specs.size();
}

// The window of the last box shown: a box raised right after another, before the window system
// has made a window active again, belongs to that same window.
QPointer<QWidget>& lastOwner() {
    static QPointer<QWidget> owner;
    return owner;
}

QPointer<QWidget>& mainOwner() {
    static QPointer<QWidget> owner;
    return owner;
}

QWidget* shown(QWidget* window) {
    return window != nullptr && window->isVisible() ? window : nullptr;
}

QWidget* ownerOf(QWidget* given) {
    if (given != nullptr) {
        // A box over a hidden window would sit where nobody looks: the main window takes it.
        QWidget* window = given->window();
        QWidget* main = shown(mainOwner());
        return window->isVisible() || main == nullptr ? window : main;
    }
    if (QWidget* active = QApplication::activeWindow(); active != nullptr) {
        return active;
    }
    return shown(lastOwner());
}

// The detail columns of a file dialog in French: an entry's size in Ko, its type ("Dossier",
// "Fichier MP3") and its whole date, where Qt gives "KiB" and the English descriptions of the
// file types.
class FrenchFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || !index.isValid()) {
            return QIdentityProxyModel::data(index, role);
        }
        const QModelIndex source = mapToSource(index);
        if (index.column() == kSizeColumn) {
            // In Ko, as the program's pages give sizes, where Qt gives "KiB".
            return files->isDir(source) ? QString() : fileSizeInKo(files->size(source));
        }
        if (index.column() == kTypeColumn) {
            const QFileInfo info = files->fileInfo(source);
            if (info.isDir()) {
                return QStringLiteral("Dossier");
            }
            const QString suffix = info.suffix().toUpper();
            return suffix.isEmpty() ? QStringLiteral("Fichier")
                                    : QStringLiteral("Fichier ") + suffix;
        }
        if (index.column() == kDateColumn) {
            return files->lastModified(source).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
        return QIdentityProxyModel::data(index, role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const QStringList kTitles{QStringLiteral("Nom"), QStringLiteral("Taille"),
                                         QStringLiteral("Type"), QStringLiteral("Modifié le")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < kTitles.size()) {
            return kTitles.at(section);
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    static constexpr int kSizeColumn = 1;
    static constexpr int kTypeColumn = 2;
    static constexpr int kDateColumn = 3;
};

// "Texte|*.txt|Tous|*.*" becomes Qt's name filters "Texte (*.txt)" and "Tous (*.*)".
QStringList qtFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out << parts[i] + QStringLiteral(" (") + patterns + u')';
    }
    return out;
}

} // namespace

int32_t MsgBox(const QString& prompt, int32_t buttons, const QString& title, QWidget* owner) {
    if (SessionEnd::ending()) {
        return kNoAnswer;
    }
    const RoadBoxes* road = RoadBoxes::raising();
    const QString shownTitle = road != nullptr ? road->boxTitle(title) : title;
    if (msgBoxAnswerer()) {
        return msgBoxAnswerer()({.prompt = prompt, .buttons = buttons, .title = shownTitle});
    }
    if (road != nullptr) {
        // A road's box never belongs to a box of the person's nor to the window they happen to
        // work in: it goes on the window given when that is shown, else on the main window, else
        // on the screen.
        owner = owner != nullptr ? owner->window() : nullptr;
        if (owner == nullptr || !owner->isVisible() || personsOpenBoxes(nullptr).contains(owner)) {
            owner = shown(mainOwner());
        }
    } else {
        // A box raised without an owner belongs to the window the user is working in, as on the
        // system the suite comes from: it is centred on that window, not on the screen.
        owner = ownerOf(owner);
        lastOwner() = owner;
    }
    // The box is a child of its owner, so an owner destroyed while the box waits (by code that
    // ran in the box's loop) takes the box with it. Hence on the heap and watched: the box's
    // loop then ends, and nobody answered.
    const QPointer<StandardBox> box =
        new StandardBox(iconOf(buttons), shownTitle, prompt, owner, road != nullptr);
    const auto release = qScopeGuard([&box] { delete box.data(); });
    const QList<ButtonSpec> specs = buttonsOf(buttons);
    const qsizetype defaultIndex = roadsDefault(specs, (buttons >> 8) & 3, road != nullptr);
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
    for (qsizetype i = 0; i < specs.size(); ++i) {
        QPushButton* b = box->addButton(specs[i].button);
        b->setText(frenchCaption(specs[i].button));
        if (i == defaultIndex) {
            box->setDefaultButton(b);
        }
        cancel = specs[i].answer == mb::vbCancel ? b : cancel;
        ok = specs[i].answer == mb::vbOK ? b : ok;
    }
    // Escape and the close box answer Cancel where there is one, else OK where there is one,
    // else nothing: the box stays until a button is pressed.
    box->setEscape(cancel != nullptr ? cancel : ok);
    if (buttons & (mb::vbSystemModal | mb::vbMsgBoxSetForeground)) {
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    QObject::connect(SessionEnd::notifier(), &SessionEnd::sessionEnding, box.data(),
                     [&box] { box->closeWithoutAnswer(); });
    if (road != nullptr) {
        // Nobody at the station asked for it: it opens beside what the person does, without the
        // keyboard (their next space or Return goes where they meant it, never to one of its
        // buttons) and without stopping their windows. They answer it by a click, or by moving to
        // it first.
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        QEventLoop loop;
        QObject::connect(box.data(), &QDialog::finished, &loop, &QEventLoop::quit);
        QObject::connect(box.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        box->show();
        // The person's handlers run inside it, as in any wait of theirs that pumps events.
        runCountedLoop(loop, QEventLoop::DialogExec);
    } else {
        box->exec();
    }
    if (box.isNull() || box->closedWithoutAnswer()) {
        return kNoAnswer;
    }
    const auto clicked = box->standardButton(box->clickedButton());
    for (const ButtonSpec& s : specs) {
        if (s.button == clicked) {
            return s.answer;
        }
    }
    return kNoAnswer;
}

void centerOnOwner(QWidget* box, const QWidget* owner) {
    if (box == nullptr || owner == nullptr) {
        return;
    }
    const QWidget* window = owner->window();
    const QRect ownerFrame = window->frameGeometry();
    // Before it is mapped the box has no frame yet: it gets the owner's.
    const QSize ownFrame = box->isVisible() && box->frameGeometry().size() != box->size()
                               ? box->frameGeometry().size()
                               : box->size() + (ownerFrame.size() - window->size());
    QPoint topLeft = ownerFrame.topLeft() + QPoint((ownerFrame.width() - ownFrame.width()) / 2,
                                                   (ownerFrame.height() - ownFrame.height()) / 2);
    if (const QScreen* screen = window->screen(); screen != nullptr) {
        const QRect room = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), room.left(),
                                std::max(room.left(), room.right() + 1 - ownFrame.width())));
        topLeft.setY(std::clamp(topLeft.y(), room.top(),
                                std::max(room.top(), room.bottom() + 1 - ownFrame.height())));
    }
    box->move(topLeft);
}

RoadBoxes::RoadBoxes(QString title)
    : m_title(std::move(title))
    , m_pumpDepth(pumpDepth())
    , m_loopLevel(QThread::currentThread()->loopLevel())
    , m_outer(std::exchange(t_roadBoxes, this)) {}

RoadBoxes::~RoadBoxes() {
    t_roadBoxes = m_outer;
}

const RoadBoxes* RoadBoxes::raising() {
    // The scope's own code runs at the event processing depth and loop level it began at; a
    // handler that some event processing of it runs is deeper.
    const RoadBoxes* road = t_roadBoxes;
    return road != nullptr && pumpDepth() == road->m_pumpDepth &&
                   QThread::currentThread()->loopLevel() == road->m_loopLevel
               ? road
               : nullptr;
}

QString RoadBoxes::boxTitle(const QString& title) const {
    return title.trimmed().isEmpty() ? m_title : m_title + QStringLiteral(" - ") + title;
}

QPoint placedApart(const QRect& frame, const QList<QRect>& others, const QRect& room, int step) {
    const auto coversNone = [&others](const QRect& r) {
        return std::ranges::none_of(others, [&r](const QRect& o) { return o.intersects(r); });
    };
    if (others.isEmpty() || coversNone(frame)) {
        return frame.topLeft();
    }
    const auto within = [&room, &frame](QPoint p) {
        if (room.isEmpty()) {
            return p;
        }
        p.setX(std::clamp(p.x(), room.left(),
                          std::max(room.left(), room.right() + 1 - frame.width())));
        p.setY(std::clamp(p.y(), room.top(),
                          std::max(room.top(), room.bottom() + 1 - frame.height())));
        return p;
    };
    const QRect& newest = others.last();
    const int gap = step / 4;
    const QPoint sides[] = {
        {frame.left(), newest.bottom() + 1 + gap},
        {newest.right() + 1 + gap, frame.top()},
        {frame.left(), newest.top() - gap - frame.height()},
        {newest.left() - gap - frame.width(), frame.top()},
    };
    for (const QPoint& side : sides) {
        const QRect there(within(side), frame.size());
        if ((room.isEmpty() || room.contains(there)) && coversNone(there)) {
            return there.topLeft();
        }
    }
    return within(newest.topLeft() + QPoint(step, step));
}

void setMsgBoxAnswerer(MsgBoxAnswerer answerer) {
    msgBoxAnswerer() = std::move(answerer);
}
void resetMsgBoxOwner() {
    lastOwner() = nullptr;
    mainOwner() = nullptr;
}

void setMainBoxOwner(QWidget* window) {
    mainOwner() = window;
}

QWidget* mainBoxOwner() {
    return mainOwner();
}

bool hasMsgBoxAnswerer() {
    return static_cast<bool>(msgBoxAnswerer());
}

std::optional<QString> showFileDialog(const FileDialogRequest& request, QWidget* owner) {
    if (SessionEnd::ending()) {
        return std::nullopt;
    }
    if (fileDialogAnswerer()) {
        return fileDialogAnswerer()(request);
    }
    // The program ends: an open file dialog is cancelled like the message boxes.
    const QMetaObject::Connection onEnd =
        QObject::connect(SessionEnd::notifier(), &SessionEnd::sessionEnding, [] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
                    dialog->reject();
                }
            }
        });
    const auto disconnect = qScopeGuard([&onEnd] { QObject::disconnect(onEnd); });
    const DialogPurpose purpose =
        request.kind == FileDialogRequest::Kind::Folder     ? DialogPurpose::Folder
        : request.kind == FileDialogRequest::Kind::SaveFile ? DialogPurpose::SaveFile
                                                            : DialogPurpose::OpenFile;
    // On the heap and watched, as the message box: an owner destroyed while the dialog waits
    // takes it with it, and the choice is then cancelled.
    const QPointer<SuiteFileDialog> dialog = new SuiteFileDialog(owner, request.title, purpose);
    const auto release = qScopeGuard([&dialog] { delete dialog.data(); });
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    auto* columns = new FrenchFileColumns(dialog.data());
    dialog->setProxyModel(columns);
    dialog->setViewMode(QFileDialog::Detail);
    // The detail columns take the width of their texts, so that none is cut; the name takes
    // the rest.
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // A file name with a folder (the common dialog takes either) opens that folder; without
    // one, or with one gone, the dialog still opens on a drive.
    const qsizetype separator = request.fileName.lastIndexOf(u'\\');
    const QString folder =
        separator >= 0 ? request.fileName.left(separator + 1) : request.initialFolder;
    dialog->setDirectory(startFolderForDialog(folder));
    // The folder box and the side list name folders as the suite does ("C:\Sons"), not by the
    // machine's own paths.
    showSuitePaths(*dialog);
    acceptTypedDrivePaths(*dialog);
    switch (request.kind) {
    case FileDialogRequest::Kind::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    case FileDialogRequest::Kind::SaveFile:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
        break;
    case FileDialogRequest::Kind::OpenFile:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    }
    if (request.kind != FileDialogRequest::Kind::Folder) {
        const QStringList filters = qtFilters(request.filter);
        if (!filters.isEmpty()) {
            dialog->setNameFilters(filters);
            const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size()
                                  ? request.filterIndex
                                  : 1;
            dialog->selectNameFilter(filters[index - 1]);
        }
        const QString name = request.fileName.mid(separator + 1);
        if (!name.isEmpty()) {
            dialog->selectFile(name);
        }
    }
    if (dialog->exec() != QDialog::Accepted || dialog.isNull() || dialog->chosenFile().isEmpty()) {
        return std::nullopt;
    }
    return fromNativePath(dialog->chosenFile());
}

void setFileDialogAnswerer(FileDialogAnswerer answerer) {
    fileDialogAnswerer() = std::move(answerer);
}

} // namespace platform::win

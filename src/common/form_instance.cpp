/*
 * Keeps the program-wide list of loaded windows, dropping entries whose window has been destroyed
 * each time the list is read or changed.
 */
#include "common/form_instance.h"

#include <QMetaObject>
#include <algorithm>

namespace common {
namespace {

QList<LoadedForm>& forms() {
    static QList<LoadedForm> list;
    return list;
}

// A window destroyed without its unload (its owner went) is no longer loaded.
void forgetDestroyed() {
    forms().removeIf([](const LoadedForm& f) { return f.window.isNull(); });
}

} // namespace

// The caller gets its own copy, so it can run the unload functions while walking it, although each
// of them removes an entry here.
QList<LoadedForm> loadedForms() {
    forgetDestroyed();
    return forms();
}

void enterLoadedForms(QWidget* window, std::function<void()> unload) {
    forgetDestroyed();
    forms().append(LoadedForm{.window = window,
                              .name = QString::fromLatin1(window->metaObject()->className()),
                              .unload = std::move(unload)});
}

void leaveLoadedForms(const QWidget* window) {
    forms().removeIf([window](const LoadedForm& f) { return f.window == window; });
    forgetDestroyed();
}

} // namespace common

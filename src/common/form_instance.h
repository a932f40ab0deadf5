#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace common {

// The program's collection of loaded windows, in load order: each window of the toolkit enters
// it when it is loaded and leaves it when it is unloaded (or destroyed elsewhere). Standby and
// the end of the program walk it.
struct LoadedForm {
    QPointer<QWidget> window;
    // The window's name: its class name ("Frm_Main", "FrmSetup").
    QString name;
    // Unloads the window as its own unload() does.
    std::function<void()> unload;
};
// The windows loaded now, first loaded first.
QList<LoadedForm> loadedForms();
void enterLoadedForms(QWidget* window, std::function<void()> unload);
void leaveLoadedForms(const QWidget* window);

// Whether the load of a window runs its Form_Load, or its caller does (the main window, whose
// start-up runs Form_Initialize first).
enum class FormLoad { Automatic, ByCaller };

// One program-wide instance per window, as the system's forms have:
//   class FrmSetup : public QWidget, public common::FormInstance<FrmSetup> {
//       friend common::FormInstance<FrmSetup>;   // reaches the private constructor and events
// instance() loads the window on first use: it builds it, then runs its Form_Load() when it has
// one. isLoaded() tells whether it exists. unload() forgets it at once (so the next instance()
// loads a fresh one), runs its Form_Unload() when it has one, hides it and destroys it later
// with deleteLater(), since code of the window may still be running below the caller.
template <typename T, FormLoad Load = FormLoad::Automatic> class FormInstance {
public:
    static T* instance() {
        if (s_instance.isNull()) {
            T* window = new T();
            s_instance = window;
            enterLoadedForms(window, [] { unload(); });
            // Stored first: what Form_Load calls may ask for the window again.
            if constexpr (Load == FormLoad::Automatic && requires { window->Form_Load(); }) {
                window->Form_Load();
            }
            return window;
        }
        return s_instance.data();
    }

    static bool isLoaded() { return !s_instance.isNull(); }

    static void unload() {
        T* window = s_instance.data();
        if (window == nullptr) {
            return;
        }
        s_instance.clear();
        leaveLoadedForms(window);
        if constexpr (requires { window->Form_Unload(); }) {
            window->Form_Unload();
        }
        window->hide();
        window->deleteLater();
    }

protected:
    FormInstance() = default;

private:
    static inline QPointer<T> s_instance;
};

} // namespace common

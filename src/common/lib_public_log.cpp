#include "common/lib_public_log.h"

#include <QDebug>

#include <cstdio>
#include <cstdlib>

#include "common/log_lists.h"

namespace Lib_Public {

// TODO(log): the log list, the day file and the incidents list.
void TraceLog(int16_t col1, int16_t col2, int16_t col3, const QString& texte, bool incident,
              bool ecritureAutorisee)
{
    Q_UNUSED(ecritureAutorisee);
    qInfo().noquote() << col1 << col2 << col3 << (incident ? "!" : " ") << texte;
    common::logControls().ListeLogTemp.append(texte);
}

void TraceLogForce(QStringList& liste, QString& dateTexte, bool hier)
{
    Q_UNUSED(dateTexte);
    Q_UNUSED(hier);
    liste.clear();
}

} // namespace Lib_Public

namespace Lib_Public {

void TraceLogEncadre(int16_t col1, int16_t col2, int16_t col3, const QString& texte,
                     const QString& cadre, bool incident)
{
    const QString ligne = QString(texte.size(), cadre.isEmpty() ? QChar(u' ') : cadre.at(0));
    TraceLog(col1, col2, col3, ligne, false, true);
    TraceLog(col1, col2, col3, texte, incident, true);
    TraceLog(col1, col2, col3, ligne, false, true);
}

namespace {
std::function<void()>& replacementEnd()
{
    static std::function<void()> f;
    return f;
}
} // namespace

// TODO(log): write the log list to the day file before leaving.
void endProgramNow(int code)
{
    if (replacementEnd()) {
        replacementEnd()();
        return;
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

void setEndProgramNowForTests(std::function<void()> replacement)
{
    replacementEnd() = std::move(replacement);
}

} // namespace Lib_Public

// The automatic podcast's tagging of a sound that another process is saving: the refusal is
// logged and no box waits for an answer nobody gives.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "error_entries.h"
#include "held_save.h"
#include "started_program.h"
#include "tag_change.h"
#include "tags/frm_tag_mp3.h"

using namespace Qt::StringLiterals;

namespace {

using RefusedAutomaticTaggingTest = testsupport::StartedProgram;

TEST_F(RefusedAutomaticTaggingTest, ARefusedSaveIsLoggedWithoutABox) {
    const QString file = tagtest::taggedSound(site.root(), u"converti.mp3"_s);
    tagtest::HeldSave other(site.root(), file);
    ASSERT_TRUE(other.held());
    const qsizetype logged = testsupport::errorEntries(u"FrmTagMP3:SaveTag"_s).size();
    FrmTagMP3* w = FrmTagMP3::instance();
    w->TxtMp3File.setText(file);
    w->TaggageAuto(0, u"00000001"_s);
    FrmTagMP3::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(questions.isEmpty()) << questions.join(u'\n').toStdString();
    const QStringList errors = testsupport::errorEntries(u"FrmTagMP3:SaveTag"_s).mid(logged);
    EXPECT_FALSE(errors.isEmpty());
    for (const QString& e : errors) {
        EXPECT_TRUE(e.contains(u"Err:75"_s) || e.contains(u"Err: 75"_s)) << e.toStdString();
    }
    EXPECT_EQ(other.finish(), 0);
}

} // namespace

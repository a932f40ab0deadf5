// The one error type as the scopes see it: a control's refusal and a scripting object's failure
// reported like our own errors, a step stepped over on purpose, a result that hands an error back.

#include <QString>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/lib_public_erreurs.h"
#include "common/numbers.h"
#include "log_fixture.h"
#include "platform/controls/combo_box.h"
#include "platform/converter/scripting.h"

using namespace Qt::StringLiterals;
using testsupport::LogTest;
namespace conv = platform::converter;

// Each is raised in its part's own file, so the scope logs it at the line of its step, with its
// number and description and no source.
TEST_F(LogTest, ControlRefusalAndScriptingFailureAreReportedByTheScope) {
    platform::controls::ComboBox list; // empty: any index other than -1 is refused
    struct Case {
        const char* name;
        std::function<void()> step;
        int32_t number;
        QString description;
    };
    const Case cases[] = {
        {"control refusal", [&list] { list.setListIndex(3); },
         platform::controls::kInvalidPropertyValue, u"Invalid property value"_s},
        {"scripting failure", [] { static_cast<void>(conv::CreateObject(u"Absent.Object"_s)); },
         conv::kErrorCannotCreateObject, u"ActiveX component can't create object: Absent.Object"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLog();
        common::ErrorScope scope(u"Lib_Test:Procedure"_s);
        const int line = __LINE__ + 1;
        EXPECT_FALSE(scope.step(c.step));
        EXPECT_EQ(Lib_Public::PbLErreurNumero, c.number);
        EXPECT_EQ(Lib_Public::PbSErreurDescription, c.description);
        EXPECT_EQ(Lib_Public::PbSErreurSource, QString());
        EXPECT_EQ(Lib_Public::PbLErreurLigne, line);
        EXPECT_EQ(common::logControls().ListeIncidents.lines(),
                  QStringList{u"14:03:07:042 : : : :Err:%1 (%2)  Source:Lib_Test:Procedure:%3"_s
                                  .arg(c.number)
                                  .arg(c.description)
                                  .arg(line)});
        EXPECT_EQ(scope.failures(), 1);
    }
}

// A step stepped over on purpose leaves no trace: no error record, no log line, the scope not
// failed. It only says that it failed, or gives its fallback.
TEST_F(LogTest, IgnoringAStepRecordsNothing) {
    platform::controls::ComboBox list;
    common::ErrorScope scope(u"Lib_Test:Procedure"_s);
    EXPECT_FALSE(scope.ignoring([&list] { list.setListIndex(3); }));
    EXPECT_FALSE(scope.ignoring([] { common::raise(common::err::FileNotFound); }));
    EXPECT_EQ(scope.ignoring([] { return common::toInt16(1e9); }, int16_t{-1}), -1);
    EXPECT_EQ(scope.ignoring([] { return common::toInt16(12.0); }, int16_t{-1}), 12);
    EXPECT_TRUE(scope.ignoring([] {}));

    EXPECT_FALSE(scope.failed());
    EXPECT_EQ(Lib_Public::PbLErreurNumero, 0);
    EXPECT_EQ(common::logControls().ListeIncidents.ListCount(), 0);
    EXPECT_TRUE(common::logControls().ListeLog.isEmpty());
    // What is no exception of the standard goes on up, as from any step.
    EXPECT_THROW(scope.ignoring([] { throw 7; }), int);
}

// Only a numbered failure is stepped over: a fault of another kind is reported by the scope.
TEST_F(LogTest, IgnoringReportsWhatIsNoNumberedFailure) {
    common::ErrorScope scope(u"Lib_Test:Procedure"_s);
    EXPECT_FALSE(scope.ignoring([] { throw std::bad_alloc(); }));
    EXPECT_EQ(scope.ignoring([]() -> int16_t { throw std::bad_alloc(); }, int16_t{-1}), -1);

    EXPECT_EQ(scope.failures(), 2);
    EXPECT_EQ(scope.lastError().number(), common::err::OutOfMemory);
    EXPECT_EQ(Lib_Public::PbLErreurNumero, common::err::OutOfMemory);
}

// A result holds the value or the error that stopped the step; reading the value of a failed
// one raises that error again, so a step that just reads it is reported like any other.
TEST_F(LogTest, ResultCarriesTheValueOrTheError) {
    const platform::Result<QString> found = u"flux.xml"_s;
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value(), u"flux.xml"_s);

    const platform::Result<QString> missing =
        common::errorOf(common::err::FileNotFound, u"FeedFile"_s);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().number(), common::err::FileNotFound);
    EXPECT_EQ(missing.error().source(), u"FeedFile"_s);
    EXPECT_EQ(missing.valueOr(u"none"_s), u"none"_s);

    common::ErrorScope scope(u"Lib_Test:Procedure"_s);
    EXPECT_EQ(scope.step([&] { return missing.value(); }, u"fallback"_s), u"fallback"_s);
    EXPECT_EQ(Lib_Public::PbLErreurNumero, common::err::FileNotFound);
    EXPECT_EQ(Lib_Public::PbSErreurSource, u"FeedFile"_s);

    const platform::Result<void> done;
    EXPECT_TRUE(done.ok());
    EXPECT_NO_THROW(done.value());
}

// `attempt` hands back the errors of the kind asked for and lets any other go on up: a handler
// of scripting failures never takes a control's refusal, nor a standard exception.
TEST_F(LogTest, AttemptHandsBackOnlyTheKindAskedFor) {
    platform::controls::ComboBox list;
    const platform::Result<void> refused = platform::attempt([&list] { list.setListIndex(3); });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().number(), platform::controls::kInvalidPropertyValue);
    EXPECT_THROW(static_cast<void>(
                     platform::attempt<conv::ScriptingError>([&list] { list.setListIndex(3); })),
                 platform::controls::ControlError);
    EXPECT_THROW(static_cast<void>(platform::attempt([] { throw std::runtime_error("not ours"); })),
                 std::runtime_error);

    const auto created = platform::attempt<conv::ScriptingError>(
        [] { return conv::CreateObject(conv::kProgIdConverter); });
    ASSERT_TRUE(created.ok());
    EXPECT_NE(dynamic_cast<const conv::Converter*>(created.value().get()), nullptr);
    const auto unknown = platform::attempt<conv::ScriptingError>(
        [] { return conv::CreateObject(u"Absent.Object"_s); });
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().number(), conv::kErrorCannotCreateObject);
}

// Any layer may throw it and any reader of standard exceptions sees its number and text.
TEST(ErrorTest, ReadsAsAStandardException) {
    try {
        common::raise(common::err::FileNotFound);
        FAIL() << "raise returned";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Err:53 (File not found)");
    }
}

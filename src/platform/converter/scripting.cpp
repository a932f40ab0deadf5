/*
 * Hands out automation-style objects by identifier and runs their conversions through
 * runConversion, one source after another, blocking until the last one ends. The MP3 settings
 * travel through the process-wide record g_mp3: a Set call writes it and a later GoConversion
 * reads it, so Set must come first, whereas the wave and MP2 settings are read from the registry
 * at each GoConversion. Sources and ToFolder must also be given beforehand. Failures gather in the
 * converter object and are read from it after GoConversion returns.
 */
#include "platform/converter/scripting.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include "platform/converter/conversion_job.h"
#include "platform/win/event_pump.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "platform/win/session_end.h"

using namespace Qt::StringLiterals;

namespace platform::converter {
namespace {

// What the last MP3 settings object was given; the converter object reads it.
struct Mp3Record {
    int32_t bitRate = 128;
    int32_t frequency = 44100;
    int16_t channels = 2;
};
Mp3Record g_mp3;
ObjectFactory g_factory;

const QString kCodecKey = u"Software\\Illustrate\\dBpowerAmp"_s;
// HKEY_CURRENT_USER.
constexpr int32_t kCurrentUser = static_cast<int32_t>(0x80000001u);

// A number of the converter's registry key, or `fallback` when the key or value is missing.
int32_t codecValue(const QString& name, int32_t fallback) {
    win::registry::RegValue value;
    // Only a DWORD of exactly four bytes is taken, which also keeps the four reads below in
    // bounds.
    if (win::registry::queryValue(kCurrentUser, kCodecKey, name, value) !=
            win::registry::kErrorSuccess ||
        value.type != win::registry::kRegDword || value.data.size() != 4) {
        return fallback;
    }
    const auto* b = reinterpret_cast<const uchar*>(value.data.constData());
    // Lowest byte first: 80 BB 00 00 gives 0xBB80, which is 48000. The top byte is widened to
    // unsigned before its shift, since a value from 0x80 up would not fit a signed int there.
    return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24));
}

class OurMp3Settings : public Mp3Settings {
public:
    void Set(int32_t& bitRate, int32_t& frequency, int16_t channelMode, int16_t) override {
        // Mode 1 gives one channel and any other mode two. The last call wins, whichever settings
        // object made it.
        g_mp3 = {bitRate, frequency, static_cast<int16_t>(channelMode == 1 ? 1 : 2)};
    }
};

class OurConverter : public Converter {
public:
    void AddFromFile(QString& path) override { m_sources << path; }

    void GoConversion(const QString& compression, bool, bool, bool, bool) override {
        // Errors start afresh at each call but the sources stay, so a second call on the same
        // object converts them again.
        m_errors.clear();
        JobRequest request;
        QString extension;
        if (compression.contains(u"mp3"_s, Qt::CaseInsensitive)) {
            request.format = u"mp3 (Lame)"_s;
            request.bitRateKbps = g_mp3.bitRate;
            request.frequency = g_mp3.frequency;
            request.channels = g_mp3.channels;
            extension = u".mp3"_s;
        } else if (compression.contains(u"wave"_s, Qt::CaseInsensitive)) {
            request.format = u"wav"_s;
            request.frequency = codecValue(u"DMCWaveFreq"_s, 44100);
            request.channels = codecValue(u"DMCWaveChannels"_s, 2) == 1 ? 1 : 2;
            extension = u".wav"_s;
        } else if (compression.contains(u"mp2"_s, Qt::CaseInsensitive)) {
            request.format = u"mp2"_s;
            request.bitRateKbps = codecValue(u"DMCMP2BitRate"_s, 256);
            request.frequency = codecValue(u"DMCMP2Freq"_s, 48000);
            request.channels = codecValue(u"DMCMP2Channels"_s, 0) == 1 ? 1 : 2;
            extension = u".mp2"_s;
        } else {
            m_errors << u"Compression inconnue: "_s + compression;
            return;
        }
        for (const QString& source : std::as_const(m_sources)) {
            request.source = win::toNativePath(source);
            const QString title = QFileInfo(request.source).completeBaseName();
            request.target = win::toNativePath(ToFolder) + u'/' + title + extension;
            QElapsedTimer clock;
            // The clock restarts for each source, so the limit of 900000 ms, 15 minutes, holds per
            // file and not for the batch.
            clock.start();
            // A session end stops the conversion: the program has seconds to end.
            const JobResult result = runConversion(
                request,
                [&clock] {
                    return clock.elapsed() > kGoConversionMaxMs || win::SessionEnd::ending();
                },
                // Counted as every wait that runs events: nothing that must not nest starts in it.
                [] { win::pumpEvents(); });
            if (result.error != JobError::None) {
                m_errors << source + u": "_s + result.message;
            }
            // Sources not yet begun are skipped without an error of their own. Reaching the time
            // limit, by contrast, stops only the current file and the loop goes on.
            if (win::SessionEnd::ending()) {
                break;
            }
        }
    }

    QString GetCompressions(int16_t& index) override {
        static const QStringList names{u"Mp3 (Lame)"_s, u"Wave"_s, u"Mp2"_s};
        return index >= 0 && index < names.size() ? names[index] : QString();
    }
    bool WasConvError() override { return !m_errors.isEmpty(); }
    void GetConversionError(int16_t& index, QString& text) override {
        // The index counts failures, not sources: if only the third source failed, its text is at
        // 0.
        text = index >= 0 && index < m_errors.size() ? m_errors[index] : QString();
    }

private:
    QStringList m_sources;
    QStringList m_errors;
};

std::unique_ptr<ScriptingObject> createOurs(const QString& progId) {
    if (progId.compare(kProgIdMp3Settings, Qt::CaseInsensitive) == 0) {
        return std::make_unique<OurMp3Settings>();
    }
    if (progId.compare(kProgIdConverter, Qt::CaseInsensitive) == 0) {
        return std::make_unique<OurConverter>();
    }
    return nullptr;
}

} // namespace

std::unique_ptr<ScriptingObject> CreateObject(const QString& progId) {
    // A set factory replaces ours entirely: a null from it raises the error too, with no second
    // try through createOurs.
    auto object = g_factory ? g_factory(progId) : createOurs(progId);
    if (!object) {
        throw ScriptingError{kErrorCannotCreateObject,
                             u"ActiveX component can't create object: "_s + progId};
    }
    return object;
}

void setObjectFactory(ObjectFactory factory) {
    g_factory = std::move(factory);
}

void resetScripting() {
    g_factory = {};
    g_mp3 = {};
}

} // namespace platform::converter

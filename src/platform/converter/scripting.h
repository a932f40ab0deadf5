#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <utility>

#include "platform/error/error.h"

// The older converter's scripting objects, "dMCScripting.mp3Settings" and
// "dMCScripting.Converter", created by their identifiers; ours convert with the same job as the
// command-line stand-in.
namespace platform::converter {

// What a scripting object's member raises: the automation error number and its text, with no
// source.
class ScriptingError : public platform::Error {
public:
    ScriptingError(int32_t number, QString description,
                   std::source_location where = std::source_location::current())
        : Error(number, std::move(description), {}, where) {}
};

inline constexpr int32_t kErrorObjectDisconnected = static_cast<int32_t>(0x80010108u);
inline constexpr int32_t kErrorModuleNotFound = static_cast<int32_t>(0x8007007Eu);
inline constexpr int32_t kErrorCannotCreateObject = 429;

class ScriptingObject {
public:
    virtual ~ScriptingObject() = default;
};

// "dMCScripting.mp3Settings".
class Mp3Settings : public ScriptingObject {
public:
    // Bit rate in kbit/s, sample rate in Hz, channel mode 1 mono or 0 stereo, then 0.
    virtual void Set(int32_t& bitRate, int32_t& frequency, int16_t channelMode, int16_t flags) = 0;
};

// "dMCScripting.Converter".
class Converter : public ScriptingObject {
public:
    bool VolumeNormalize = true;
    bool PreserveTags = true;
    bool DeleteSourceFiles = false;
    bool ConvertToFolder = false;
    QString ToFolder; // Windows path, with its trailing backslash

    virtual void AddFromFile(QString& path) = 0;
    // Converts the files added into ToFolder, named after each source's file title.
    virtual void GoConversion(const QString& compression, bool a, bool b, bool c, bool d) = 0;
    // The compression name of that index, empty past the last one.
    virtual QString GetCompressions(int16_t& index) = 0;
    virtual bool WasConvError() = 0;
    // The error text of that index, empty past the last one.
    virtual void GetConversionError(int16_t& index, QString& text) = 0;
};

inline const QString kProgIdMp3Settings = QStringLiteral("dMCScripting.mp3Settings");
inline const QString kProgIdConverter = QStringLiteral("dMCScripting.Converter");

// Creates an object by its identifier; raises ScriptingError 429 for an unknown one.
[[nodiscard]] std::unique_ptr<ScriptingObject> CreateObject(const QString& progId);

// Test seam: the factory that CreateObject uses (an empty one puts ours back).
using ObjectFactory = std::function<std::unique_ptr<ScriptingObject>(const QString& progId)>;
void setObjectFactory(ObjectFactory factory);

// Forgets the MP3 settings given to the objects, as at start, and puts our factory back.
void resetScripting();

// The longest conversion that GoConversion waits for.
inline constexpr int kGoConversionMaxMs = 900000;

} // namespace platform::converter

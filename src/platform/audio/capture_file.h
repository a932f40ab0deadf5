#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace platform::audio {

// A WAV file (16-bit stereo, 48000 Hz) that receives what the null output plays; its header is
// right after every write, so a reader may open it at any moment.
class CaptureFile {
public:
    // Starts the file anew at a native path.
    [[nodiscard]] bool start(const QString& nativePath);
    void append(const QByteArray& samples);
    [[nodiscard]] bool isOpen() const { return m_file.isOpen(); }

private:
    void writeHeader();
    QFile m_file;
    qint64 m_dataBytes = 0;
};

} // namespace platform::audio

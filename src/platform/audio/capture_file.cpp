/*
 * Writes a WAV file that grows: start empties it and puts down a header for no data, then each
 * append adds samples at the end and rewrites the header. m_dataBytes links the two, being both
 * the write offset and the length the header states.
 */
#include "platform/audio/capture_file.h"

#include <QtEndian>

#include "platform/audio/sound_decoder.h"

namespace platform::audio {
namespace {

constexpr qint64 kHeaderBytes = 44;

void put32(QByteArray& b, quint32 v) {
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

void put16(QByteArray& b, quint16 v) {
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

} // namespace

bool CaptureFile::start(const QString& nativePath) {
    m_file.close();
    m_file.setFileName(nativePath);
    m_dataBytes = 0;
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        return false;
    }
    writeHeader();
    return true;
}

void CaptureFile::append(const QByteArray& samples) {
    if (!m_file.isOpen() || samples.isEmpty()) {
        return;
    }
    // writeHeader leaves the position just behind the header, so the end of the samples is sought
    // again before each write.
    m_file.seek(kHeaderBytes + m_dataBytes);
    m_file.write(samples);
    m_dataBytes += samples.size();
    writeHeader();
}

void CaptureFile::writeHeader() {
    QByteArray h;
    h.append("RIFF");
    // This size leaves out the file's first 8 bytes, hence 44 - 8 = 36; with 1920 bytes of samples
    // (10 ms) it is 1956.
    put32(h, static_cast<quint32>(36 + m_dataBytes));
    h.append("WAVEfmt ");
    put32(h, 16);
    put16(h, 1); // PCM
    put16(h, kOutputChannels);
    put32(h, kOutputRate);
    put32(h, kOutputRate * kBytesPerFrame);
    put16(h, kBytesPerFrame);
    put16(h, 16);
    h.append("data");
    put32(h, static_cast<quint32>(m_dataBytes));
    m_file.seek(0);
    m_file.write(h);
    m_file.flush();
}

} // namespace platform::audio

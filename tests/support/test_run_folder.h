#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// The temporary folder of one run of a test binary, where everything its tests make in the
// temporary folder goes: `<temp>/<binary>-XXXXXX`, with TMPDIR pointing at it. The children
// that the tests start inherit it, so what a killed child left there (its own test site, a
// server's files) goes with the run: the temporary folder is left as it was found.
// A child of a run keeps its parent's folder and leaves it to the parent.
class TestRunFolder {
public:
    explicit TestRunFolder(const char* program);
    // Removes the folder with everything in it, folders made read-only included.
    ~TestRunFolder();
    TestRunFolder(const TestRunFolder&) = delete;
    TestRunFolder& operator=(const TestRunFolder&) = delete;

    // The folder, or empty when none could be made (the tests then use the temporary folder).
    const QString& path() const { return m_path; }
    // Whether this process made the folder and removes it.
    bool owned() const { return m_owned; }

private:
    QString m_path;
    bool m_owned = false;
    QByteArray m_savedTemp;
    bool m_tempWasSet = false;
};

// Removes a file or a folder with everything in it, also folders whose rights refuse their
// owner; false when something stays.
bool removeTree(const QByteArray& path);

} // namespace testsupport

#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qt_print.h"

namespace testsupport {

// A private world for one test: drive map, program folder, HOME and XDG folders all inside one
// temporary folder, so a test never touches the user's home. Every module's state and every seam
// is reset when it starts and when it ends.
class TestSite {
public:
    TestSite();
    ~TestSite();
    TestSite(const TestSite&) = delete;
    TestSite& operator=(const TestSite&) = delete;

    // Native folder of the temporary world.
    QString root() const { return m_dir.path(); }
    // Native path of a Windows path of the drive map ("C:\Tarvik\x.ini").
    QString native(const QString& windowsPath) const;
    // Writes bytes to a Windows path, creating its folders.
    void writeFile(const QString& windowsPath, const QByteArray& bytes) const;
    QByteArray readFile(const QString& windowsPath) const;

private:
    QTemporaryDir m_dir;
    QStringList m_savedNames;
    QList<QByteArray> m_savedValues;
    QList<bool> m_savedSet;
    void setEnv(const char* name, const QString& value);
};

// Fixture giving each test its own TestSite.
class TestSiteFixture : public ::testing::Test {
protected:
    TestSite site;
};

} // namespace testsupport

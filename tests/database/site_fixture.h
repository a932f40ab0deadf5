#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ini_file.h"
#include "platform/win/msgbox.h"
#include "seam_guard.h"
#include "test_site.h"

// Stands for the main window: the site's boxes take its caption as title and it as owner.
class MainWindowStub : public QWidget {
public:
    MainWindowStub() {
        setObjectName(QStringLiteral("Frm_Main"));
        setWindowTitle(QStringLiteral("Tarvik: Feedmill - 7.00.000"));
    }
};

namespace sitetest {

// The site's configuration and data folders, as the suite writes them.
inline const QString kConfig = QStringLiteral("C:\\Tarvik\\Config\\");
inline const QString kData = QStringLiteral("D:\\TK_Data\\");

using Section = testsupport::IniSection;
inline QByteArray ini(const std::vector<Section>& sections) {
    return testsupport::iniBytes(sections);
}

// A fresh world for each test: program-wide state reset, message boxes, folder browser and base
// chooser answered by the test, the immediate end of the program recorded, log lines captured.
class DatabaseSiteTest : public testsupport::TestSiteFixture {
protected:
    testsupport::SeamGuards seams;
    void SetUp() override;

    // Log lines since the start of the test: context columns and text, without the time.
    QStringList logLines() const;
    // True when a line holds exactly this text with this first context column (-1: blank).
    bool logContains(const QString& text, int16_t column = 0) const;
    // The texts of the lines that begin with `debut`.
    QStringList logLinesStartingWith(const QString& debut) const;

    // Creates an empty database file through the engine: record length and one key segment
    // (position 1, `keyLength` bytes).
    void createBaseFile(const QString& path, int32_t recordLength = 100, int16_t keyLength = 8);
    // Inserts one record (its key first) into a database file; returns the engine status.
    int16_t insertRecord(const QString& path, int32_t recordLength, const QByteArray& key);
    // A base whose description file describes files 0 to 29 of the start (file 0 one for all
    // stations, the others one per station) and whose database folder holds them, except
    // `absents`. The podcast files are left to the opening.
    void buildBase(const QString& dossierConfig, const QString& dossierData,
                   const std::vector<int16_t>& absents = {});
    // Number of records of a database file (walk by get first / get next on key 0).
    int countRecords(const QString& path, int32_t recordLength);

    // Answers of the next message boxes, in order (vbOK once they run out); the boxes shown.
    std::vector<int32_t> msgBoxAnswers;
    std::vector<platform::win::MsgBoxRequest> msgBoxes;
    // Answers of the next folder browsers (nothing: cancelled); the browsers opened.
    std::vector<std::optional<QString>> folderAnswers;
    std::vector<platform::win::FileDialogRequest> folderRequests;
    // Immediate ends of the program asked for.
    int immediateEnds = 0;
    MainWindowStub mainWindowStub;
};

} // namespace sitetest

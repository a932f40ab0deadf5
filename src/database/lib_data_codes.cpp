/*
 * Finds a free code for a new record by reading key 0 of the file. DetermineNouveauCode builds a
 * CodeSearch, whose pass looks for the highest code of the range and makes its successor, and
 * whose check then tries that candidate and the following ones until the file has no such key. The
 * reads go through the shared PbIBtr and PbSBtrCle globals and the file's record buffer, and the
 * numeric successor is taken from that buffer, so no other call on the file may come between a
 * read and the use of its result. The code returned is not reserved: it is free only as of the
 * last read.
 */
#include "database/lib_data_codes.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/errors.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_erreurs.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "database/record_files.h"
#include "platform/btrieve/held_keys.h"
#include "platform/win/ansi.h"

using namespace Qt::StringLiterals;

namespace Lib_Data_BTRieve {

namespace {

namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

// The count is tested before each read, so check reads 101 candidates at most, with the count
// going from 0 to 100.
constexpr int kMaxTakenCodes = 100;
constexpr int kTriesBeforeJump = 99;

bool isPodcastFile(int16_t fileNo) {
    return fileNo >= 43 && fileNo <= 45;
}

struct Range {
    QString minimum;
    QString maximum;
};

// The range of the podcast files, filled at the first call.
std::optional<Range> fixedRange(const QString& prefix, int16_t fileNo) {
    static const std::array<Range, 3> kRanges = [] {
        std::array<Range, 3> ranges;
        ranges.fill({u"00001"_s, u"ZZZZZ"_s});
        return ranges;
    }();
    // Both the prefix and the file must match: "POD" in file 43 gets the fixed range, while "PRE"
    // in the same file keeps the caller's bounds.
    if ((prefix == u"POD" || prefix == u"ART") && isPodcastFile(fileNo)) {
        return kRanges[static_cast<size_t>(fileNo - 43)];
    }
    return std::nullopt;
}

// Accepts 0 to 9 only; QChar::isDigit would also take the digits of other scripts, which the
// successors do not handle.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Blanks around the digits are allowed, so "123  " is numeric; a blank or empty code is not.
bool isNumeric(const QString& s) {
    const QString t = s.trimmed();
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), isDigit);
}

// Nothing is trimmed here: "99999" qualifies, "9999 " and an empty code do not.
bool onlyNines(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c == u'9'; });
}

// Whether a code free in the file is held for a record that a transaction not decided yet took
// away and may put back (another station's, or this one's own failed undo tried again): an
// insert of it is refused meanwhile. As the file's last call found it.
bool heldForUndo(int16_t noZone, int16_t noStation, int16_t fileNo, const QString& code) {
    // A station of 0 or below is looked up as station 1, since index 0 of the tables is unused. A
    // file not open for that station has no position block to ask about, and the answer is then
    // false.
    const int16_t station = std::max<int16_t>(noStation, 1);
    if (noZone < 0 || noZone >= kNbZones || fileNo < 0 || fileNo >= kFileCount ||
        station > kNbStations || !PbBBtrFichierOuvert[noZone][fileNo][station]) {
        return false;
    }
    return platform::btrieve::keyHeldForUndo(PbSBtrBlocPosition[noZone][fileNo][station], 0,
                                             platform::win::toAnsi(code));
}

QString bufferCode(int16_t fileNo) {
    return platform::win::fromAnsi(recordImage(fileNo).left(kCodeLength));
}

// One search over one range. `maximum` changes on the way: once a code with letters is made it
// becomes all "z", because "a0000" sorts after "ZZZZZ" and check would refuse it. A new search
// therefore needs a new object.
class CodeSearch {
public:
    CodeSearch(int16_t noZone, int16_t noStation, const QString& prefix, int16_t fileNo)
        : m_zone(noZone)
        , m_station(noStation)
        , m_prefix(prefix)
        , m_file(fileNo) {}

    QString minimum;
    QString maximum;
    // Tells an empty result caused by a failed read from one caused by a range with no free code;
    // only the second is worth another search.
    bool checkFailed = false;

    // Pass: the highest code at or below `highKey`, and its successor.
    QString pass(QString highKey) {
        const QString lowKey = m_prefix + minimum;
        int tries = 1;
        int16_t status = read(op::GetLessOrEqual, highKey);
        for (;;) {
            // Nothing lies at or below the upper bound, so the first code of the range is the one
            // to try.
            if (status == st::EndOfFile) {
                return minimum;
            }
            if (status != 0) {
                reportFailure();
                return {};
            }
            // The record found belongs before the range: for "POD" from 00001, reading back to
            // "ART00007" means that no POD code is in use yet.
            if (PbSBtrCle < lowKey) {
                return minimum;
            }
            const QString s = suffix();
            if (isNumeric(s)) {
                // 99999 has no numeric successor of the same width, so the codes go on with
                // letters.
                if (onlyNines(s)) {
                    return afterNines();
                }
                // Against a minimum of 00001, a code such as "123" is too short to count from. The
                // walk goes back record by record, and at the 99th try it reads once more from the
                // upper bound; the count keeps growing, so this jump happens once.
                if (s.trimmed().size() < minimum.size()) {
                    // A short code is passed over for the record before it.
                    if (tries == kTriesBeforeJump) {
                        highKey = m_prefix + maximum;
                        status = read(op::GetLessOrEqual, highKey);
                    } else {
                        status = read(op::GetPrevious, PbSBtrCle);
                    }
                    ++tries;
                    continue;
                }
                return numericSuccessor();
            }
            // A mixed code such as 0000A sorts among the numbers, so the records before it are
            // searched for a plain number to continue from. This applies to the first record read
            // only; after short codes were passed over, the mixed code itself gets a successor.
            if (tries == 1 && isDigit(s.isEmpty() ? QChar() : s.at(0))) {
                return walkBack(highKey, lowKey);
            }
            maximum.fill(u'z');
            return DetermineNouveauCodePlusA(s);
        }
    }

    // Check: the candidate and its successors against the file until one is free.
    QString check(QString result) {
        int taken = 0;
        while (!result.isEmpty()) {
            // Tested before the read, so that a successor past the upper bound is never offered
            // even if it is free.
            if (m_prefix + result > m_prefix + maximum || taken > kMaxTakenCodes) {
                return {};
            }
            const int16_t status = read(op::GetEqual, m_prefix + result);
            // A code free in the file may still be held for a record that a transaction not
            // decided yet took away: it is passed over like a taken one, so a new record never
            // takes the code of one that may come back.
            const bool held = status == st::KeyNotFound &&
                              heldForUndo(m_zone, m_station, m_file, m_prefix + result);
            if (status == st::KeyNotFound && !held) {
                return result;
            }
            if (status != 0 && !held) {
                // Reported once, and the search ends: reading the same code again, or searching
                // the whole range again, would only meet the same failure.
                reportFailure();
                checkFailed = true;
                return {};
            }
            if (onlyNines(result)) {
                result = afterNines();
            } else if (isNumeric(result)) {
                // A held code is not in the buffer: its successor is made from the code itself.
                result = held ? Lib_Public::N2S(common::leadingNumber(result) + 1,
                                                static_cast<int16_t>(result.size()), 0, u"0"_s)
                              : numericSuccessor();
            } else {
                maximum.fill(u'z');
                result = DetermineNouveauCodePlusA(result);
            }
            ++taken;
        }
        return result;
    }

private:
    int16_t m_zone;
    int16_t m_station;
    QString m_prefix;
    int16_t m_file;

    // Works on the globals themselves, so the key of the record found comes back in PbSBtrCle.
    // `key` may be PbSBtrCle, as for GetPrevious, which moves from the record of the last read.
    int16_t read(int16_t operation, const QString& key) {
        PbIBtrOperation = operation;
        PbIBtrNoCle = 0;
        PbIBtrNoFichier = m_file;
        PbSBtrCle = key;
        BTRieve(m_zone, PbIBtrOperation, PbSBtrCle, PbIBtrNoCle, PbIBtrNoFichier, m_station,
                u"Lib_Data_Pervasive:DetermineNouveauCode"_s);
        return PbIBtrStatus;
    }

    void reportFailure() {
        bool noHistory = false;
        bool information = false;
        ErreurBTrieve(m_zone, m_file, PbSBtrCle, u"Lib_Data_Pervasive:DetermineNouveauCode"_s,
                      noHistory, information);
    }

    // For a podcast file the code comes from the record buffer and loses its prefix: "POD00041"
    // gives "00041". A blank prefix leaves the code whole.
    QString suffix() const {
        const QString code = isPodcastFile(m_file) ? bufferCode(m_file) : PbSBtrCle;
        if (isPodcastFile(m_file) && !m_prefix.trimmed().isEmpty()) {
            return code.mid(m_prefix.size());
        }
        return code;
    }

    QString numericSuccessor() const {
        return DetermineNouveauCodePlusUn(m_prefix, minimum, maximum, m_file);
    }

    // For a width of five, AAAAA goes through the alphanumeric successor and gives AAAAB.
    QString afterNines() {
        maximum.fill(u'z');
        return DetermineNouveauCodePlusA(QString(maximum.size(), u'A'));
    }

    // Goes back from `highKey` until a plain number or a code that does not begin with a digit
    // turns up, and makes the successor of that one. Reaching the start of the file gives an empty
    // result, unlike in pass, and so lets DetermineNouveauCode go on to its next pass.
    QString walkBack(const QString& highKey, const QString& lowKey) {
        int16_t status = read(op::GetLessOrEqual, highKey);
        for (;;) {
            if (status == st::EndOfFile) {
                return {};
            }
            if (status != 0) {
                reportFailure();
                return {};
            }
            if (PbSBtrCle < lowKey) {
                return minimum;
            }
            const QString s = suffix();
            if (isNumeric(s)) {
                return onlyNines(s) ? afterNines() : numericSuccessor();
            }
            if (s.isEmpty() || !isDigit(s.at(0))) {
                maximum.fill(u'z');
                return DetermineNouveauCodePlusA(s);
            }
            status = read(op::GetPrevious, PbSBtrCle);
        }
    }
};

} // namespace

QString DetermineNouveauCode(int16_t noZone, int16_t noStation, const QString& prefix,
                             const QString& minimum, const QString& maximum, int16_t fileNo) {
    common::ErrorScope scope(u"Lib_Data_Pervasive:DetermineNouveauCode"_s, -1);
    return scope.step(
        [&] {
            // Allows a single restart, so the loop runs twice at most.
            bool restarted = false;
            for (;;) {
                CodeSearch search(noZone, noStation, prefix, fileNo);
                const auto fixed = fixedRange(prefix, fileNo);
                search.minimum = fixed ? fixed->minimum : minimum;
                search.maximum = fixed ? fixed->maximum : maximum;
                const QString nines(search.minimum.size(), u'9');
                // From 00001 to ZZZZZ, the first pass starts at 99999 and the second at ZZZZZ, so
                // plain numbers are used before letters. A numeric maximum, or the prefixes "PRE"
                // and "CATEG", make one pass over the whole range.
                const bool twoPasses = !restarted && isNumeric(search.minimum) &&
                                       !isNumeric(search.maximum) && prefix != u"PRE" &&
                                       prefix != u"CATEG" && search.minimum < nines;
                const int passCount = twoPasses ? 2 : 1;
                QString result;
                // Declared outside the loop because its value afterwards tells which pass gave the
                // candidate.
                int passIndex = 0;
                for (; passIndex < passCount; ++passIndex) {
                    const bool firstOfTwo = twoPasses && passIndex == 0;
                    result = search.pass(prefix + (firstOfTwo ? nines : search.maximum));
                    if (!result.isEmpty()) {
                        break;
                    }
                }
                result = search.check(result);
                // The numbers gave a candidate but check found none free: the search starts again
                // with one pass from the true maximum. After a failed read it does not, since the
                // failure has been reported already.
                if (result.isEmpty() && twoPasses && passIndex == 0 && !search.checkFailed) {
                    restarted = true;
                    continue;
                }
                return result;
            }
        },
        QString());
}

// Adds one from the right and carries like a number: A9 gives AA, AZ gives B0. Case is kept, as Z
// goes to 0 and not to "a". A carry out of the first character is lost, so ZZZZZ gives 00000, and
// any character other than a letter or digit stops it: "A-Z" gives "A-0".
QString DetermineNouveauCodePlusA(const QString& code) {
    QString c = code;
    c.replace(u' ', u'0');
    for (qsizetype i = c.size() - 1; i >= 0; --i) {
        const char16_t ch = c.at(i).unicode();
        if ((ch >= u'0' && ch <= u'8') || (ch >= u'A' && ch <= u'Y') ||
            (ch >= u'a' && ch <= u'y')) {
            c[i] = QChar(static_cast<char16_t>(ch + 1));
            break;
        }
        if (ch == u'9') {
            c[i] = u'A';
            break;
        }
        if (ch != u'Z' && ch != u'z') {
            break;
        }
        c[i] = u'0';
    }
    return c;
}

QString DetermineNouveauCodePlusUn(const QString& prefix, const QString& minimum,
                                   const QString& maximum, int16_t fileNo) {
    Q_UNUSED(minimum);
    Q_UNUSED(maximum);
    common::ErrorScope scope(u"Lib_Data_Pervasive:DetermineNouveauCodePlusUn"_s, -1);
    return scope.step(
        [&]() -> QString {
            if (!isPodcastFile(fileNo)) {
                return {};
            }
            // Valid only while the buffer holds the record just read. With a prefix, the number is
            // the five characters after the first three: "POD00041" gives "00042". Without one,
            // the whole code counts and the result is eight wide.
            const QString code = bufferCode(fileNo);
            const bool noPrefix = prefix.isEmpty();
            const QString part = noPrefix ? code : code.mid(3, 5);
            return Lib_Public::N2S(common::leadingNumber(part) + 1, noPrefix ? 8 : 5, 0, u"0"_s);
        },
        QString());
}

} // namespace Lib_Data_BTRieve

/*
 * Turns error numbers into errors with a text, throws them, and gives the failures an ErrorScope
 * meets to one program-wide reporter. A step that throws lands in reportCurrentException, which
 * sorts the exception, picks the line to log and passes it to record. The explicit report calls
 * end in record too, so the failure count, the last error and the reporter call are kept in one
 * place.
 */
#include "common/errors.h"

#include <cstring>
#include <new>

namespace common {
namespace {

// Built on first use, so it can be reached even while other statics are being initialised; it
// stays empty until a reporter is set.
ErrorReporter& reporter() {
    static ErrorReporter installed;
    return installed;
}

} // namespace

void setErrorReporter(ErrorReporter r) {
    reporter() = std::move(r);
}

QString descriptionOf(int32_t number) {
    switch (number) {
    case err::InvalidProcedureCall:
        return QStringLiteral("Invalid procedure call or argument");
    case err::Overflow:
        return QStringLiteral("Overflow");
    case err::OutOfMemory:
        return QStringLiteral("Out of memory");
    case err::SubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case err::DivisionByZero:
        return QStringLiteral("Division by zero");
    case err::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case err::BadFileNameOrNumber:
        return QStringLiteral("Bad file name or number");
    case err::FileNotFound:
        return QStringLiteral("File not found");
    case err::BadFileMode:
        return QStringLiteral("Bad file mode");
    case err::FileAlreadyOpen:
        return QStringLiteral("File already open");
    case err::DeviceIoError:
        return QStringLiteral("Device I/O error");
    case err::FileAlreadyExists:
        return QStringLiteral("File already exists");
    case err::DiskFull:
        return QStringLiteral("Disk full");
    case err::TooManyFiles:
        return QStringLiteral("Too many files");
    case err::PermissionDenied:
        return QStringLiteral("Permission denied");
    case err::PathFileAccessError:
        return QStringLiteral("Path/File access error");
    case err::PathNotFound:
        return QStringLiteral("Path not found");
    case err::InvalidPropertyValue:
        return QStringLiteral("Invalid property value");
    case err::ControlArrayElementMissing:
        return QStringLiteral("Control array element doesn't exist");
    case err::ObjectRequired:
        return QStringLiteral("Object required");
    case err::Cancelled:
        return QStringLiteral("Cancel was selected.");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

Error errorOf(int32_t number, const QString& source, std::source_location where) {
    return Error(number, descriptionOf(number), source, where);
}

void raise(int32_t number, const QString& description, const QString& source,
           std::source_location where) {
    throw Error(number, description.isEmpty() ? descriptionOf(number) : description, source, where);
}

// The costly name is built at most once: its builder is dropped after the first call and later
// calls return the stored text. The members are mutable for this.
const QString& ErrorScope::procedure() const {
    if (m_nameOf) {
        m_procedure = m_nameOf();
        m_nameOf = nullptr;
    }
    return m_procedure;
}

void ErrorScope::report(const Error& e, std::source_location where) {
    record(e, static_cast<int32_t>(where.line()));
}

void ErrorScope::report(int32_t number, const QString& description, std::source_location where) {
    report(Error(number, description.isEmpty() ? descriptionOf(number) : description, {}, where),
           where);
}

// Works only inside a catch block, as the bare throw rethrows the exception being handled and ends
// the program when there is none. Error is tried first so that it keeps its own number.
void ErrorScope::reportCurrentException(const std::source_location& where) {
    try {
        throw;
    } catch (const Error& e) {
        record(e, lineOf(e.where(), where));
    } catch (const std::exception& e) {
        reportUnexpected(e, where);
    }
}

int32_t ErrorScope::lineOf(const std::source_location& raised, const std::source_location& step) {
    const bool sameFile = std::strcmp(raised.file_name(), step.file_name()) == 0;
    return static_cast<int32_t>(sameFile ? raised.line() : step.line());
}

// The failure is counted before the reporter is looked up, so failed() holds without one. A lazy
// name is not built in that case.
void ErrorScope::record(const Error& e, int32_t line) {
    ++m_failures;
    m_last = e;
    if (const ErrorReporter& r = reporter()) {
        r(e, line, m_noZone, procedure());
    }
}

void ErrorScope::reportUnexpected(const std::exception& e, const std::source_location& where) {
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        report(err::OutOfMemory, {}, where);
        return;
    }
    // Keeps the exception's own text as description and its type name as source, under number 5.
    report(Error(err::InvalidProcedureCall, QString::fromUtf8(e.what()),
                 QString::fromUtf8(typeid(e).name()), where),
           where);
}

} // namespace common

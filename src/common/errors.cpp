#include "common/errors.h"

#include <new>

#include "common/lib_public_erreurs.h"

namespace common {

QString descriptionOf(int32_t numero) {
    switch (numero) {
    case err::InvalidProcedureCall:
        return QStringLiteral("Invalid procedure call or argument");
    case err::Overflow:
        return QStringLiteral("Overflow");
    case 7:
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
    case err::FileAlreadyOpen:
        return QStringLiteral("File already open");
    case err::DeviceIoError:
        return QStringLiteral("Device I/O error");
    case err::FileAlreadyExists:
        return QStringLiteral("File already exists");
    case err::DiskFull:
        return QStringLiteral("Disk full");
    case err::PermissionDenied:
        return QStringLiteral("Permission denied");
    case err::PathFileAccessError:
        return QStringLiteral("Path/File access error");
    case err::PathNotFound:
        return QStringLiteral("Path not found");
    case err::ObjectRequired:
        return QStringLiteral("Object required");
    case err::Cancelled:
        return QStringLiteral("Cancel was selected.");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

Erreur erreur(int32_t numero, const QString& source) {
    return {.numero = numero, .source = source, .description = descriptionOf(numero)};
}

void raise(int32_t numero, const QString& description, const QString& source,
           std::source_location where) {
    throw ErreurException(
        {.numero = numero,
         .source = source,
         .description = description.isEmpty() ? descriptionOf(numero) : description},
        where);
}

void ErrorScope::report(const Erreur& e, std::source_location where) {
    ++m_failures;
    m_last = e;
    Lib_Public::PbLErreurNumero = e.numero;
    Lib_Public::PbSErreurSource = e.source;
    Lib_Public::PbSErreurDescription = e.description;
    Lib_Public::PbLErreurLigne = static_cast<int32_t>(where.line());
    Lib_Public::GestionDesErreurs(m_noZone, m_procedure);
}

void ErrorScope::report(int32_t numero, const QString& description, std::source_location where) {
    report({.numero = numero,
            .source = {},
            .description = description.isEmpty() ? descriptionOf(numero) : description},
           where);
}

void ErrorScope::reportUnexpected(const std::exception& e, std::source_location where) {
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        report(7, {}, where);
        return;
    }
    report({.numero = err::InvalidProcedureCall,
            .source = QString::fromUtf8(typeid(e).name()),
            .description = QString::fromUtf8(e.what())},
           where);
}

} // namespace common

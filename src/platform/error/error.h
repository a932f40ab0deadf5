#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <source_location>
#include <string>
#include <utility>

namespace platform {

// One failure as the failing part reports it: the system's error number, its description, the
// component it names as its source, and the line that raised it. Every layer throws it (or a
// kind of it: a control's refusal, a scripting object's failure); an error scope reports it and a
// Result hands it back as a value.
class Error : public std::exception {
public:
    Error() = default;
    explicit Error(int32_t number, QString description = {}, QString source = {},
                   std::source_location where = std::source_location::current())
        : m_number(number)
        , m_description(std::move(description))
        , m_source(std::move(source))
        , m_where(where)
        , m_what("Err:" + std::to_string(number) + " (" + m_description.toStdString() + ')') {}

    int32_t number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const QString& source() const noexcept { return m_source; }
    // Where it was raised (or made, for an error handed back as a value).
    const std::source_location& where() const noexcept { return m_where; }
    // "Err:53 (File not found)", for what reads any standard exception.
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int32_t m_number = 0;
    QString m_description;
    QString m_source;
    std::source_location m_where;
    std::string m_what;
};

} // namespace platform

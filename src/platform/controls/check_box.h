#pragma once

#include <QCheckBox>
#include <QString>
#include <cstdint>

namespace platform::controls {

// Stand-in of the check box: the value 0 (clear), 1 (ticked) or 2 (greyed, set only by code);
// any other value is refused with 380. A click of the user toggles between 0 and 1. Every change
// of the value, by the user or by code, raises Click once.
class CheckBox : public QCheckBox {
    Q_OBJECT
    Q_CLASSINFO("TypeName", "CheckBox")

public:
    explicit CheckBox(const QString& caption = QString(), QWidget* parent = nullptr);

    static QString typeName() { return QStringLiteral("CheckBox"); }

    int16_t Value() const;
    void setValue(int32_t value);

signals:
    void Click();

protected:
    void nextCheckState() override;
};

} // namespace platform::controls

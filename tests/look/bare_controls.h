#pragma once

#include <QWidget>

// A check box that carries none of the properties the look sets.
class BareCheckBox : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("TypeName", "CheckBox")

public:
    using QWidget::QWidget;
};

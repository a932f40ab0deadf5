#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidget>

namespace platform::controls {

// Stand-in of the list view in its report view: columns with a key, a title and a width, and
// items whose first text is the item's and the others its sub-items.
class ListView : public QTreeWidget {
    Q_OBJECT
    Q_CLASSINFO("TypeName", "ListView")

public:
    explicit ListView(QWidget* parent = nullptr);

    static QString typeName() { return QStringLiteral("ListView"); }

    // Appends a left-aligned column; `width` in twips.
    void ColumnHeaderAdd(const QString& key, const QString& text, int width);
    QString ColumnHeaderKey(int index) const;
    void setColumnHeaderText(int index, const QString& text);
    // Column widths in twips.
    int ColumnHeaderWidth(int index) const;
    void setColumnHeaderWidth(int index, int width);
    // Appends an item: its text, then its sub-items in column order.
    void ListItemAdd(const QString& text, const QStringList& subItems = {});

private:
    QStringList m_keys;
};

} // namespace platform::controls

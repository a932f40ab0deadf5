#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidget>

namespace platform::controls {

// Stand-in of the list view in its report view: columns with a key, a title and a width, and
// items whose first text is the item's and the others its sub-items. Sorting follows the
// system's list: a sort key (column), an order and a switch; while the switch is on the items
// stay in order, compared by their cells' texts, character codes without case ("Abc" = "abc",
// " 12" before "123"), equal texts keeping the order they came in. A click on a column header
// only tells ColumnClick; it sorts nothing by itself.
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
    // Appends many items at once: their text, then their sub-items.
    void ListItemsAdd(const QList<QStringList>& items);

    // The sort column, counted from 0, and the order (0 ascending, 1 descending).
    int SortKey() const { return m_sortKey; }
    void setSortKey(int column);
    int SortOrder() const { return m_sortOrder; }
    void setSortOrder(int order);
    bool Sorted() const { return m_sorted; }
    void setSorted(bool sorted);
    // The first selected item from the top, or none.
    QTreeWidgetItem* SelectedItem() const;

signals:
    // A header was clicked: its column, counted from 0.
    void ColumnClick(int column);
    // An item was double-clicked.
    void DblClick();

private:
    void sortNow();

    QStringList m_keys;
    int m_sortKey = 0;
    int m_sortOrder = 0;
    bool m_sorted = false;
};

} // namespace platform::controls

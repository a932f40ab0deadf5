/*
 * Fills a tree widget used as a flat table and keeps its rows ordered while the sorted switch is
 * on. Comparing goes through cellLess on the sort column: a single item is placed by binary
 * search, while a batch or a changed setting runs sortNow over the whole list. The search relies
 * on rows that are already in order, so a new way of adding items has to keep that order too.
 */
#include "platform/controls/list_view.h"

#include <QHeaderView>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/controls/twips.h"

namespace platform::controls {

namespace {

bool cellLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column) {
    return QString::compare(a->text(column), b->text(column), Qt::CaseInsensitive) < 0;
}

} // namespace

ListView::ListView(QWidget* parent)
    : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setColumnCount(0);
    header()->setStretchLastSection(false);
    // Columns take the width they are given, however narrow.
    header()->setMinimumSectionSize(1);
    // QHeaderView emits sectionClicked only while its sections are clickable, so ColumnClick
    // depends on this.
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &ListView::ColumnClick);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { emit DblClick(); });
}

void ListView::ColumnHeaderAdd(const QString& key, const QString& text, int width) {
    const int index = static_cast<int>(m_keys.size());
    m_keys << key;
    // The column has to exist before its title and width can be set.
    setColumnCount(index + 1);
    headerItem()->setText(index, text);
    headerItem()->setTextAlignment(index, Qt::AlignLeft | Qt::AlignVCenter);
    setColumnHeaderWidth(index, width);
}

QString ListView::ColumnHeaderKey(int index) const {
    // QStringList::value answers an index out of range with an empty string.
    return m_keys.value(index);
}

void ListView::setColumnHeaderText(int index, const QString& text) {
    headerItem()->setText(index, text);
}

int ListView::ColumnHeaderWidth(int index) const {
    return columnWidth(index) * kTwipsPerPixel;
}

void ListView::setColumnHeaderWidth(int index, int width) {
    // Rounds to whole pixels, so a width can read back changed: at 15 twips a pixel, 1000 gives
    // 66.67, is set as 67 and reads back as 1005.
    setColumnWidth(index, qRound(width / double(kTwipsPerPixel)));
}

void ListView::ListItemAdd(const QString& text, const QStringList& subItems) {
    auto* item = new QTreeWidgetItem(QStringList{text} + subItems);
    if (!m_sorted) {
        addTopLevelItem(item);
        return;
    }
    // After the last item that does not come after the new one: equal texts keep their order.
    int low = 0;
    int high = topLevelItemCount();
    // Adding "b" to a, B, b, c in ascending order: middle 2 is equal, so low becomes 3; middle 3
    // is c, so high becomes 3; the item goes in at 3, behind both equals.
    while (low < high) {
        const int middle = (low + high) / 2;
        const QTreeWidgetItem* other = topLevelItem(middle);
        const bool before =
            m_sortOrder == 0 ? cellLess(item, other, m_sortKey) : cellLess(other, item, m_sortKey);
        if (before) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    insertTopLevelItem(low, item);
}

void ListView::ListItemsAdd(const QList<QStringList>& items) {
    QList<QTreeWidgetItem*> made;
    made.reserve(items.size());
    for (const QStringList& texts : items) {
        made << new QTreeWidgetItem(texts);
    }
    // Appending first and sorting once puts the new items behind equal ones already in the list,
    // because the sort is stable.
    addTopLevelItems(made);
    if (m_sorted) {
        sortNow();
    }
}

// A change of the key or the order re-sorts a sorted list; the same value again does nothing.
void ListView::setSortKey(int column) {
    if (column == m_sortKey) {
        return;
    }
    m_sortKey = column;
    if (m_sorted) {
        sortNow();
    }
}

void ListView::setSortOrder(int order) {
    // Any value but 0 means descending: 2 is stored as 1, and a later 1 changes nothing.
    const int normalised = order == 0 ? 0 : 1;
    if (normalised == m_sortOrder) {
        return;
    }
    m_sortOrder = normalised;
    if (m_sorted) {
        sortNow();
    }
}

void ListView::setSorted(bool sorted) {
    // Only the step from off to on sorts; switching off leaves the rows where they are.
    const bool wasSorted = std::exchange(m_sorted, sorted);
    if (m_sorted && !wasSorted) {
        sortNow();
    }
}

QTreeWidgetItem* ListView::SelectedItem() const {
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (topLevelItem(row)->isSelected()) {
            return topLevelItem(row);
        }
    }
    return nullptr;
}

// Takes the items out, orders them with a stable sort and puts them back: QTreeWidget's own sort
// compares with its own rule.
void ListView::sortNow() {
    // Taking the items out loses the selection and the current item, so both are noted first. The
    // pointers stay valid because takeChildren hands the items over without deleting them.
    QTreeWidgetItem* current = currentItem();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    const QList<QTreeWidgetItem*> taken = invisibleRootItem()->takeChildren();
    std::vector<QTreeWidgetItem*> items(taken.begin(), taken.end());
    const int column = m_sortKey;
    if (m_sortOrder == 0) {
        std::stable_sort(items.begin(), items.end(),
                         [column](auto* a, auto* b) { return cellLess(a, b, column); });
    } else {
        // Swapping the operands, instead of reversing an ascending result, keeps equal texts in
        // the order they came in.
        std::stable_sort(items.begin(), items.end(),
                         [column](auto* a, auto* b) { return cellLess(b, a, column); });
    }
    addTopLevelItems(QList<QTreeWidgetItem*>(items.begin(), items.end()));
    if (current != nullptr) {
        // NoUpdate moves the current item without touching the selection, which the loop below
        // restores item by item.
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    }
    for (QTreeWidgetItem* item : selected) {
        item->setSelected(true);
    }
}

} // namespace platform::controls

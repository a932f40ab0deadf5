#include "platform/controls/list_view.h"

#include <QHeaderView>

namespace platform::controls {

namespace {

// Column widths are set and read in twips, as the program lays its windows out.
constexpr int kTwipsPerPixel = 15;

} // namespace

ListView::ListView(QWidget* parent)
    : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setColumnCount(0);
    header()->setStretchLastSection(false);
    // Columns take the width they are given, however narrow.
    header()->setMinimumSectionSize(1);
}

void ListView::ColumnHeaderAdd(const QString& key, const QString& text, int width) {
    const int index = static_cast<int>(m_keys.size());
    m_keys << key;
    setColumnCount(index + 1);
    headerItem()->setText(index, text);
    headerItem()->setTextAlignment(index, Qt::AlignLeft | Qt::AlignVCenter);
    setColumnHeaderWidth(index, width);
}

QString ListView::ColumnHeaderKey(int index) const {
    return m_keys.value(index);
}

void ListView::setColumnHeaderText(int index, const QString& text) {
    headerItem()->setText(index, text);
}

int ListView::ColumnHeaderWidth(int index) const {
    return columnWidth(index) * kTwipsPerPixel;
}

void ListView::setColumnHeaderWidth(int index, int width) {
    setColumnWidth(index, qRound(width / double(kTwipsPerPixel)));
}

void ListView::ListItemAdd(const QString& text, const QStringList& subItems) {
    addTopLevelItem(new QTreeWidgetItem(QStringList{text} + subItems));
}

} // namespace platform::controls

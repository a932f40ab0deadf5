#include "platform/controls/my_frame.h"

#include <QLabel>

namespace platform::controls {

namespace {
// Height of the header strip, in pixels (300 twips).
constexpr int kHeaderHeight = 20;
} // namespace

MyFrame::MyFrame(const QString& caption, QWidget* parent)
    : QFrame(parent)
    , m_header(new QLabel(caption, this)) {
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setIndent(6);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    m_header->setAutoFillBackground(true);
    m_header->setBackgroundRole(QPalette::Mid);
    m_header->setGeometry(1, 1, width() - 2, kHeaderHeight);
}

QString MyFrame::caption() const {
    return m_header->text();
}

void MyFrame::setCaption(const QString& caption) {
    m_header->setText(caption);
}

void MyFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    m_header->setGeometry(1, 1, width() - 2, kHeaderHeight);
}

} // namespace platform::controls

#pragma once

#include <QObject>
#include <QString>

// A label that the program never shows and only uses to carry a text: setting a new caption
// raises Change before the assignment returns; setting the caption it holds raises nothing.
class HiddenLabel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QString& Caption() const { return m_caption; }
    void setCaption(const QString& caption) {
        if (caption == m_caption) {
            return;
        }
        m_caption = caption;
        emit Change();
    }
    // Puts a caption back without raising Change (a held request replayed with its own text).
    void restoreCaption(const QString& caption) { m_caption = caption; }

signals:
    void Change();

private:
    QString m_caption;
};
